// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/ErrorText.h"

#include "platform/pop3/Pop3Errors.h"

namespace nuv {

namespace {

// Removes every leading and trailing character with a code of 32 or below.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString formatErrorText(short number, const QString& description,
                        const pop3::ErrorCollection& errors)
{
    // Each entry on a line of its own, the first too: a box shows a carriage return as a
    // blank, which ran the description and the entries together.
    QString detail;
    const int count = errors.Count();
    for (int i = 1; i <= count; ++i)
        detail += QStringLiteral("\n(%1)").arg(errors.Item(i).Description);
    detail = trimControls(detail);
    if (!detail.isEmpty())
        detail.prepend(u'\n');
    return QStringLiteral("%1 - %2%3").arg(number).arg(description, detail);
}

QString errorBoxText(short number, const QString& description, const pop3::ErrorCollection& errors)
{
    QString text = formatErrorText(number, description, errors);
    // The entry names the kept certificate; only removing it brings the question back.
    const auto isSecureConnection = [&](pop3::ErrorCause cause) {
        return number == pop3::ErrorSecureConnection &&
               description == pop3::errorDescription(pop3::ErrorSecureConnection, cause);
    };
    if (isSecureConnection(pop3::ErrorCause::ChangedCertificate))
        text += QStringLiteral("\nIf the new certificate is the server's own, delete the kept "
                               "certificate named above: the next check asks whether to trust "
                               "it.");
    else if (isSecureConnection(pop3::ErrorCause::UnusableCertificate))
        text += QStringLiteral("\nRemove the file named above: the next check asks again whether "
                               "to trust the server's certificate.");
    return text;
}

} // namespace nuv
