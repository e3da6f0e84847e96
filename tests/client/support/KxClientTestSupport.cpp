/*
 * Builds what a client test stands on: translations and emoji pictures beside a temporary program,
 * the hub and localizer singletons, and scripted message box answers. The ClientInstallation
 * constructor only lays out files and notes success in m_ready; startHub(), signIn() and
 * useLanguage() then work on singletons shared by the whole process, which the destructor
 * releases. BoxAnswers swaps the answerer and later restores the previous one, so nested instances
 * must end in reverse order.
 */
#include "KxClientTestSupport.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace kxclienttest {

QString translationsDir()
{
    return QStringLiteral(KX_CLIENT_I18N_DIR);
}

bool installTranslations(const QString &programDir)
{
    const QDir from(translationsDir());
    const QString to = programDir + QStringLiteral("/i18n");
    if (!QDir().mkpath(to))
        return false;
    const QStringList files = from.entryList({ QStringLiteral("*.qm") }, QDir::Files);
    if (files.isEmpty())
        return false;
    for (const QString &file : files) {
        // QFile::copy() does not overwrite, so a file from an earlier call has to go first; a
        // failed removal shows up as a failed copy.
        QFile::remove(to + QLatin1Char('/') + file);
        if (!QFile::copy(from.filePath(file), to + QLatin1Char('/') + file))
            return false;
    }
    return true;
}

QString emotionPicturesDir()
{
    return QStringLiteral(KX_CLIENT_EMOTION_DIR);
}

QImage solidImage(const QSize &size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(color));
    return image;
}

ClientInstallation::ClientInstallation()
{
    // Stops at the first failure. The link comes last because installTranslations() creates the
    // program folder it is placed in.
    m_ready = isValid() && writeAppKey("kxtestapp") && installTranslations(programDir())
        && QFile::link(emotionPicturesDir(), programDir() + QStringLiteral("/emotion"));
}

ClientInstallation::~ClientInstallation()
{
    Localizer::Release();
    CIMModels::Release();
}

bool ClientInstallation::startHub()
{
    return CIMModels::GetInstance()->init(QStringLiteral("VelkaConnect"),
        QStringLiteral("VelkaConnectProd"), QStringLiteral("1.0.2"));
}

void ClientInstallation::signIn(const QString &userId)
{
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount(
        userId, QStringLiteral("pw"), 1);
}

bool ClientInstallation::useLanguage(int language)
{
    Localizer::Release();
    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(language);
    return localizer->InitApplication(QCoreApplication::instance());
}

BoxAnswers::BoxAnswers(int answer)
    : m_answer(answer)
{
    m_previous = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
        Seen s;
        s.title = box->GetTitleText();
        s.text = box->GetText();
        s.yesNo = box->HasYesNo();
        s.buttonsHidden = box->IsButtonsHidden();
        s.size = box->size();
        s.modal = box->isModal();
        seen.append(s);
        if (m_look)
            m_look(box);
        // Taken after m_look ran, so m_look may still queue this box's answer, and a box nested in
        // it takes its code first. With 11 and 12 queued and a default of 10, three plain boxes
        // get 11, 12, 10.
        return m_queue.isEmpty() ? m_answer : m_queue.takeFirst();
    });
}

BoxAnswers::~BoxAnswers()
{
    CKxMessageBox::SetAnswerer(m_previous);
}

} // namespace kxclienttest
