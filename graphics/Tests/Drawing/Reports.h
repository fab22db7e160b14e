// Captures the assertion reports printed on the standard error while a piece
// of code runs, and reads them back as records.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace DrawingTests
{
	struct Report
	{
		std::string level;
		std::string file;
		std::string condition;
		std::string message;
	};

	// Parses the reports in parText:
	//   /!\ Assertion failed /!\ (<level>)
	//   \t<file>: line <n> (<condition>)
	//   \t - <message>           (only when there is a message)
	inline std::vector<Report> ParseReports(std::string const& parText)
	{
		std::vector<Report> reports;
		std::istringstream stream(parText);
		std::string line;
		std::string const header = "/!\\ Assertion failed /!\\ (";
		while (std::getline(stream, line))
		{
			if (line.rfind(header, 0) == 0 && line.size() > header.size())
			{
				Report report;
				report.level = line.substr(header.size(), line.size() - header.size() - 1);
				if (std::getline(stream, line))
				{
					std::size_t const at = line.find(": line ");
					std::size_t const open = line.find(" (", at == std::string::npos ? 0 : at);
					if (at != std::string::npos && open != std::string::npos && line.size() > open + 2)
					{
						report.file = line.substr(1, at - 1);
						report.condition = line.substr(open + 2, line.size() - open - 3);
					}
				}
				reports.push_back(report);
			}
			else if (line.rfind("\t - ", 0) == 0 && !reports.empty())
			{
				reports.back().message = line.substr(4);
			}
		}
		return reports;
	}

	// Runs parAction and returns the reports it printed.
	template <typename Action>
	std::vector<Report> CaptureReports(Action&& parAction)
	{
		testing::internal::CaptureStderr();
		parAction();
		return ParseReports(testing::internal::GetCapturedStderr());
	}

	// "level condition: message" per report, one per line, to compare in one go.
	inline std::vector<std::string> Summary(std::vector<Report> const& parReports)
	{
		std::vector<std::string> lines;
		for (Report const& report : parReports)
		{
			std::string line = report.level + " " + report.condition;
			if (!report.message.empty())
				line += ": " + report.message;
			lines.push_back(line);
		}
		return lines;
	}
}
