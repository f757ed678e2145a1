#pragma once

namespace quelt::manualentry {

// Numbers of the texts that manual entry shows beyond its captions.
namespace ManualEntryTexts {

constexpr int NoDataEntered = 141; // OK before Enter Data; followed by a line with text 142
constexpr int NoDataEnteredLine2 = 142;
constexpr int ChooseMachine = 143; // Enter Data with no device chosen
constexpr int ChooseMachineFirst = 203; // a readings row stored with no device chosen

// Texts of the checks that keep the typed readings whole.
constexpr int AccountCodeMissing = 390; // a row with readings but no account code
constexpr int SavedButNotProcessed = 391; // after the commit; followed by a line with the failure
constexpr int LogNotWritten = 392; // a log line of the process run; followed by the failure
constexpr int ReadingOutOfRange = 480; // a reading typed outside 0..2147483647

} // namespace ManualEntryTexts

} // namespace quelt::manualentry
