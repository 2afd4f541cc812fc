// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/TrustQuestion.h"

#include "platform/core/TextFromOutside.h"
#include "platform/dialogs/BoxText.h"
#include "platform/dialogs/DialogOwner.h"
#include "platform/dialogs/ScreenCentred.h"

#include <QCryptographicHash>
#include <QMessageBox>
#include <QSslCertificate>
#include <utility>

namespace nuv {

namespace {

TrustQuestionAnswerer& answerer()
{
    static TrustQuestionAnswerer value;
    return value;
}

// The fields a person recognises a server by, as the lines of the question name them.
constexpr std::pair<QSslCertificate::SubjectInfo, const char*> namedFields[] = {
    {QSslCertificate::CommonName, "common name"},
    {QSslCertificate::Organization, "organization"},
    {QSslCertificate::OrganizationalUnitName, "organizational unit"},
    {QSslCertificate::LocalityName, "locality"},
    {QSslCertificate::StateOrProvinceName, "state or province"},
    {QSslCertificate::CountryName, "country"},
};

// A field's text, at most this many characters as shown.
constexpr qsizetype fieldLimit = 64;

bool isShownEscaped(char32_t c)
{
    return isControlOrLineBreak(c) || isBidiEmbeddingOrIsolate(c) || isBidiMark(c);
}

// The field as its owner wrote it, with every character that could start a line or reorder
// the text around it shown as its code ("<U+000A>"), cut with an ellipsis where it is long.
QString shownField(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QString piece =
            isShownEscaped(c) ? QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QChar(u'0')).toUpper()
                              : QString::fromUcs4(&c, 1);
        if (shown.size() + piece.size() > fieldLimit)
            return shown + u'\u2026';
        shown += piece;
    }
    return shown;
}

// One labelled line for each value of each field: "Subject common name: mail.example".
QString fieldLines(const QSslCertificate& certificate, const QString& whose,
                   QStringList (QSslCertificate::*info)(QSslCertificate::SubjectInfo) const)
{
    QString lines;
    for (const auto& [field, name] : namedFields) {
        for (const QString& value : (certificate.*info)(field))
            lines +=
                QStringLiteral("\n%1 %2: %3").arg(whose, QLatin1String(name), shownField(value));
    }
    return lines;
}

QString utcTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

} // namespace

QString certificateDetails(const QSslCertificate& certificate)
{
    // Our own lines first, so that a box that must cut the text cuts only the certificate's.
    const QByteArray fingerprint =
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
    return QStringLiteral("SHA-256 fingerprint: %1\nValid from: %2\nValid until: %3")
               .arg(QString::fromLatin1(fingerprint.toHex(':').toUpper()),
                    utcTime(certificate.effectiveDate()), utcTime(certificate.expiryDate())) +
           fieldLines(certificate, QStringLiteral("Subject"), &QSslCertificate::subjectInfo) +
           fieldLines(certificate, QStringLiteral("Issuer"), &QSslCertificate::issuerInfo);
}

void setTrustQuestionAnswerer(TrustQuestionAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

bool askToTrustCertificate(const QString& server, const QSslCertificate& certificate)
{
    const QString question = QStringLiteral("Trust this certificate for %1?").arg(server);
    // Bounded as any box text is; the subject's and issuer's fields are bounded already.
    const QString details = boundedBoxText(certificateDetails(certificate));
    if (answerer())
        return answerer()(question, details);
    // One plain-text label: an informative text would be shown as markup where it looks like it.
    ScreenCentred<QMessageBox> box(QMessageBox::Question, QStringLiteral("Certificate"),
                                   question + QStringLiteral("\n\n") + details,
                                   QMessageBox::Yes | QMessageBox::No, dialogOwner());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // As the error box: the main window takes no input meanwhile, the tray and the timers do.
    blockOwnerWhileOpen(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace nuv
