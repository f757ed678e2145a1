#pragma once

namespace quelt::tool {

// Numbers of the texts that the administrator tool shows beyond its captions.
namespace ToolTexts {

constexpr int WrongPassword = 215;
constexpr int PasswordTooShortOrDifferent = 176; // followed by a line with text 177
constexpr int PasswordTooShortOrDifferentLine2 = 177;
constexpr int PasswordNotStored = 228;
constexpr int SerialTooShort = 214;
constexpr int TempFolderFailed = 226; // followed by a line with text 227
constexpr int TempFolderFailedLine2 = 227;

// Texts of the checks that keep the stored data and the folders safe.
constexpr int PasswordCharacters = 380; // a pasted password holds other characters or is too long
constexpr int SerialCharacters = 381; // a pasted serial number holds other characters
constexpr int SerialNumberInUse = 382; // the new serial number is already used in the department
constexpr int FolderCannotBePurged = 383; // followed by a line with the folder

} // namespace ToolTexts

} // namespace quelt::tool
