// The fontreport program as a routine, so tests run it in-process: the
// font's pair table as CSV, JSON and a heat map, and a gate for pipelines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Exit statuses.
constexpr int kReportDone = 0;
constexpr int kCloseReferences = 1;  // --check found pairs below its limit
constexpr int kReportFailed = 2;     // bad usage, bad font, output not written

// args: the arguments after the program's name. Messages go to `err`.
int run_fontreport(const std::vector<std::string>& args, FILE* err);
