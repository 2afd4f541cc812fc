// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/TrustQuestion.h"

#include "platform/dialogs/BoxText.h"
#include "platform/dialogs/DialogOwner.h"
#include "platform/dialogs/ScreenCentred.h"

#include <QCryptographicHash>
#include <QMessageBox>
#include <QSslCertificate>

namespace nuv {

namespace {

TrustQuestionAnswerer& answerer()
{
    static TrustQuestionAnswerer value;
    return value;
}

// "CN=..., O=..." from the fields a person recognises a server by.
QString distinguishedName(const QSslCertificate& certificate,
                          QStringList (QSslCertificate::*info)(QSslCertificate::SubjectInfo) const)
{
    static const std::pair<QSslCertificate::SubjectInfo, const char*> fields[] = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"},
    };
    QStringList parts;
    for (const auto& [field, label] : fields) {
        for (const QString& value : (certificate.*info)(field))
            parts << QString::fromLatin1(label) + u'=' + value;
    }
    return parts.join(QStringLiteral(", "));
}

QString utcTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

} // namespace

QString certificateDetails(const QSslCertificate& certificate)
{
    const QByteArray fingerprint = certificate.digest(QCryptographicHash::Sha256);
    return QStringLiteral("SHA-256 fingerprint: %1\nSubject: %2\nIssuer: %3\nValid from %4 to %5")
        .arg(QString::fromLatin1(fingerprint.toHex(':').toUpper()),
             distinguishedName(certificate, &QSslCertificate::subjectInfo),
             distinguishedName(certificate, &QSslCertificate::issuerInfo),
             utcTime(certificate.effectiveDate()), utcTime(certificate.expiryDate()));
}

void setTrustQuestionAnswerer(TrustQuestionAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

bool askToTrustCertificate(const QString& server, const QSslCertificate& certificate)
{
    const QString question = QStringLiteral("Trust this certificate for %1?").arg(server);
    // The subject and issuer are the server's own words: bounded as any box text is.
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
