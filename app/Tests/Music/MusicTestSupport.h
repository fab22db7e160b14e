// Helpers shared by the music tests: capturing the assertion reports that a
// piece of code writes on the standard error.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace MusicTest
{
	struct Report
	{
		std::string level;
		std::string file;
		unsigned int line = 0;
		std::string condition;
		std::string message;
	};

	// Splits the standard error text into assertion reports; any other text is
	// kept as a report of level "?" so that a test notices it.
	inline std::vector<Report> ParseReports(std::string const& parText)
	{
		std::vector<Report> reports;
		std::istringstream stream(parText);
		std::string line;
		std::string const head = "/!\\ Assertion failed /!\\ (";
		while (std::getline(stream, line))
		{
			if (line.rfind(head, 0) == 0 && line.back() == ')')
			{
				Report report;
				report.level = line.substr(head.size(), line.size() - head.size() - 1);
				std::string where;
				std::getline(stream, where);
				std::size_t const lineMark = where.find(": line ");
				std::size_t const open = where.find(" (", lineMark);
				if (where.empty() || where[0] != '\t' || lineMark == std::string::npos || open == std::string::npos)
				{
					reports.push_back(Report{"?", "", 0, where, ""});
					continue;
				}
				report.file = where.substr(1, lineMark - 1);
				report.line = static_cast<unsigned int>(std::stoul(where.substr(lineMark + 7, open - lineMark - 7)));
				report.condition = where.substr(open + 2, where.size() - open - 3);
				if (stream.peek() == '\t')
				{
					std::string message;
					std::getline(stream, message);
					report.message = message.substr(message.find(" - ") + 3);
				}
				reports.push_back(report);
			}
			else if (!line.empty())
			{
				reports.push_back(Report{"?", "", 0, line, ""});
			}
		}
		return reports;
	}

	// Runs parWork and returns the reports it made.
	template <typename Work>
	std::vector<Report> ReportsOf(Work&& parWork)
	{
		testing::internal::CaptureStderr();
		parWork();
		return ParseReports(testing::internal::GetCapturedStderr());
	}

	// Runs parWork and returns what it printed on the standard output.
	template <typename Work>
	std::string OutputOf(Work&& parWork)
	{
		testing::internal::CaptureStdout();
		parWork();
		return testing::internal::GetCapturedStdout();
	}

	// Level and condition of every report, in order, for compact comparisons.
	inline std::vector<std::string> Summaries(std::vector<Report> const& parReports)
	{
		std::vector<std::string> summaries;
		for (Report const& report : parReports)
			summaries.push_back(report.level + ": " + report.condition);
		return summaries;
	}
}
