#pragma once

#include <QString>

#include <array>

namespace quelt::meter {

// The binary report types of a meter e-mail.
enum class ReportType {
    R01,
    R04,
    R06,
    R07,
    R08
};

inline constexpr int ReportTypeCount = 5;

// The order in which the reports of one message are decoded: the reading date of ".R01" and
// ".R04" is known before ".R06", and that of ".R08" before ".R07".
inline constexpr std::array<ReportType, ReportTypeCount> DecodeOrder
    = {ReportType::R01, ReportType::R04, ReportType::R06, ReportType::R08, ReportType::R07};

// ".R01" ... ".R08": the attachment extension, compared with its dot and case-sensitively.
QString reportExtension(ReportType type);

// "R01" ... "R08": the type as the log names it.
QString reportTypeName(ReportType type);

// The type an attachment file name stands for, by its extension; false when it is no report.
bool reportTypeOfFileName(const QString &fileName, ReportType *type);

// True for the text attachment (".R00", ".RC0", ".RC1") that names the device.
bool isTextAttachmentName(const QString &fileName);

} // namespace quelt::meter
