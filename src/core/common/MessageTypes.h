#pragma once

namespace quelt {

// Kinds of the localized message dialog, with their numbers.
enum class MsgDlgType : unsigned char {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// Button kinds, in their fixed order: the dialog shows its buttons in this order.
enum class ButtonKind : unsigned char {
    Yes = 0,
    No = 1,
    OK = 2,
    Cancel = 3,
    Abort = 4,
    Retry = 5,
    Ignore = 6,
    All = 7,
    NoToAll = 8,
    YesToAll = 9,
    Help = 10,
};
constexpr int ButtonKindCount = 11;

// A button set has bit n set for kind n.
constexpr unsigned short buttonBit(ButtonKind kind)
{
    return static_cast<unsigned short>(1u << static_cast<unsigned>(kind));
}

enum MsgDlgBtn : unsigned short {
    mbYes = buttonBit(ButtonKind::Yes),
    mbNo = buttonBit(ButtonKind::No),
    mbOK = buttonBit(ButtonKind::OK),
    mbCancel = buttonBit(ButtonKind::Cancel),
    mbAbort = buttonBit(ButtonKind::Abort),
    mbRetry = buttonBit(ButtonKind::Retry),
    mbIgnore = buttonBit(ButtonKind::Ignore),
    mbAll = buttonBit(ButtonKind::All),
    mbNoToAll = buttonBit(ButtonKind::NoToAll),
    mbYesToAll = buttonBit(ButtonKind::YesToAll),
    mbHelp = buttonBit(ButtonKind::Help),
};
using MsgDlgButtons = unsigned short;

// Modal results.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

} // namespace quelt
