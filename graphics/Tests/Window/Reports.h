// Captures the assertion reports printed on the standard error while a piece
// of code runs, and reads them back as (level, file, condition, message).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace WindowTests
{
  struct Report
  {
    std::string level;
    std::string file;
    std::string condition;
    std::string message;

    bool operator==(Report const&) const = default;
  };

  inline std::ostream& operator<<(std::ostream& parStream, Report const& parReport)
  {
    return parStream << parReport.level << " " << parReport.file << " (" << parReport.condition << ") "
                     << parReport.message;
  }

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
        reports.back().message = line.substr(4);
    }
    return reports;
  }

  template <typename Action>
  std::vector<Report> CaptureReports(Action&& parAction)
  {
    testing::internal::CaptureStderr();
    parAction();
    return ParseReports(testing::internal::GetCapturedStderr());
  }

  // A report as expected: the file is matched by its ending ("Inputs/InputManager.cpp").
  inline Report Expect(std::string parLevel, std::string parFileEnd, std::string parCondition,
                       std::string parMessage = "")
  {
    return Report{parLevel, parFileEnd, parCondition, parMessage};
  }

  inline bool Matches(Report const& parActual, Report const& parExpected)
  {
    auto const& file = parActual.file;
    auto const& end = parExpected.file;
    return parActual.level == parExpected.level && parActual.condition == parExpected.condition
           && parActual.message == parExpected.message && file.size() >= end.size()
           && file.compare(file.size() - end.size(), end.size(), end) == 0;
  }

  // Checks that the captured reports are exactly the expected ones, in order.
  inline void ExpectReports(std::vector<Report> const& parActual, std::vector<Report> const& parExpected)
  {
    ASSERT_EQ(parActual.size(), parExpected.size()) << testing::PrintToString(parActual);
    for (std::size_t i = 0; i < parActual.size(); ++i)
      EXPECT_TRUE(Matches(parActual[i], parExpected[i]))
        << "report " << i << ": " << parActual[i] << "\nexpected: " << parExpected[i];
  }
}
