#pragma once

#include "foundation/ClientServices.h"
#include "models/CIMLocalizer.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class CImageCache;
class CSystemTray;
class FormLogin;
class CKxGeneralDialog;
class CSkinStyle;
class CSsoTokenClient;
class QWidget;
class QProcess;
class QUrl;

// The client's application object: the core's translator, the model hub's owner, the owner of
// the built-in pictures and the skin style, and small services every window uses. GUI thread.
class CAppInstance : public CIMLocalizer
{
public:
    static CAppInstance *GetInstance();
    static CAppInstance *instanceIfCreated() { return m_pInstance; }
    static void Release();
    // What closes and releases the settings window, which lives in a library above this one;
    // the window installs it when it is made, and the destructor calls it first.
    static void setSettingsWindowRelease(void (*release)());
    // The same for the chat input's shared emotion picker, installed with the chat input
    // (CKXEmotionToolbar::attachToChatInput): the sign-in shell starts without the chat side and
    // the web engines it brings.
    static void setChatInputRelease(void (*release)());
    // What the login form releases at sign-out, kick-out and the program's end (the own-phone
    // and service-number windows, which live on the signed-in side), and the call that runs
    // them in the order added; each is added once, a second add is ignored.
    static void addSignOutRelease(void (*release)());
    static void releaseAtSignOut();

    // The core's texts: the key's translation, empty when it has none.
    QString translate(const QString &key) override;
    // "%1/skin%2": base ":/Login" and file "/login/bg.png" give ":/Login/skin/login/bg.png".
    QString getSkinPath(const QString &base, const QString &file) const;
    void setTextField(const QString &text) { m_text = text; }
    QString getTextField() const { return m_text; }

    // Brings the model hub up under the application's names and becomes its translator;
    // 0 on success, -1 when the hub fails (no app key, no data folder).
    int init();

    QString getVersion() const { return QStringLiteral("1.0.2"); }
    static QString applicationName();
    static QString productName();
    double getUIFactor() const;
    // Twice the factor, truncated, above 2 (true for 1.5).
    bool isHighDpi() const;

    CImageCache *getImageCache();
    CSkinStyle *getSkinStyle();
    // The single-sign-on token client, made with the application object.
    CSsoTokenClient *getSsoTokenClient() const { return m_ssoTokenClient; }

    QString getUserName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString getStartArgument() const { return m_startArgument; }
    void setStartArgument(const QString &argument) { m_startArgument = argument; }

    // A new head photo of the given size (the caller owns it). masked: cut to the round
    // portrait mask chosen by the width; grey: every pixel opaque grey (masked photos only).
    QImage *composeHeadImage(const QImage &image, const QSize &size, bool masked, bool grey)
    {
        return KxClient::composeHeadImage(image, size, masked, grey);
    }
    // The grey of a pixel: (11 R + 16 G + 5 B) >> 5.
    static int greyOf(QRgb pixel) { return KxClient::greyOf(pixel); }
    // The portrait mask (an image cache index) for a photo width at a UI factor.
    static int maskIndexForWidth(int width, double factor)
    {
        return KxClient::maskIndexForWidth(width, factor);
    }

    // The main window, while one exists (it installs itself with its dialog registries).
    QWidget *getMainDialog() const;
    // The user touched keyboard or mouse: the idle sign-out counts from now.
    void updateLastActiveTime();
    // A modal notice: a box with an empty title and one OK button, 344 x 178 times the UI
    // factor, run through execDialog.
    void showNotice(const QString &text);
    // Runs a dialog modally, registered with the main window's first dialog registry while it
    // runs when there is a main window; that registry closes and deletes it afterwards.
    int execDialog(CKxGeneralDialog *dialog);
    // Opens a web link (http, https) in the user's browser, or a shared folder ("\\host\share")
    // in the file manager; anything else is refused with a log line.
    void openURL(const QString &text);
    // Starts the mail program for the addresses, in batches of about 1900 characters; an
    // address that is not a plain user@domain is dropped with a log line.
    void sendMail(const QStringList &addresses);

    // The batches sendMail hands on: each address followed by ';', a batch closed once it has
    // reached 1900 characters.
    static QStringList mailBatches(const QStringList &addresses);
    static bool isPlainMailAddress(const QString &address);
    // The smb:// place of "\\host\share\...", an invalid URL for anything else.
    static QUrl sharePlace(const QString &text);

    // The login form and the tray (the login form makes and deletes it); null when none.
    FormLogin *getLoginForm() const { return m_loginForm; }
    void setLoginForm(FormLogin *form) { m_loginForm = form; }
    CSystemTray *getSystemTray() const { return m_systemTray; }
    // Deletes a tray there is and makes one for the login form (none for null); whether one
    // was made.
    bool createSystemTray(FormLogin *loginForm);
    // The tray went by itself.
    void forgetSystemTray() { m_systemTray = nullptr; }

    // The updater: started after the first login, hourly and by the user (exactly one flag
    // set); its answers come to the login form's window, whose id it gets.
    void startUpdater(bool afterLogin, bool byUser, bool timed);
    void removeOldUpdaters();
    // The updater asked the client to end: it is let go, not stopped with the client.
    void forgetUpdaterProcess();
    QProcess *updaterProcess() const { return m_updaterProcess; }
    void setUpdaterWindowId(quint32 id) { m_updaterWindowId = id; }
    // The folder the updater lies below; empty (the default): the program's own folder.
    void setUpdaterProgramDir(const QString &dir) { m_updaterProgramDir = dir; }
    // "<program dir>/Liftgate/Liftgate".
    static QString updaterPath(const QString &programDir);
    // "/chs" for simplified Chinese, "/ja" for Japanese, "/enu" for any other language.
    static QString updaterLanguageSwitch(int language);
    // 0 asked by the user, 1 after login, 2 timed.
    static int updaterMode(bool afterLogin, bool byUser);
    // The arguments after the program; the token travels on standard input ("-").
    static QStringList updaterArguments(const QString &version, const QString &languageSwitch,
        quint32 windowId, int mode, const QString &serverUrl);

    CAppInstance(const CAppInstance &) = delete;
    CAppInstance &operator=(const CAppInstance &) = delete;

private:
    CAppInstance();
    ~CAppInstance() override;

    bool isSignedIn() const;
    void openWebLink(const QUrl &url);

    static CAppInstance *m_pInstance;

    QString m_userName;
    QString m_text;
    QProcess *m_updaterProcess = nullptr;
    bool m_lastStartByUser = true;
    QString m_startArgument;
    CSsoTokenClient *m_ssoTokenClient = nullptr;
    FormLogin *m_loginForm = nullptr;
    CSystemTray *m_systemTray = nullptr;
    quint32 m_updaterWindowId = 0;
    QString m_updaterProgramDir;
};
