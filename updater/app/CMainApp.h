#pragma once

#include "updater/app/CWinApp.h"
#include "updater/app/IProfileParser.h"

#include <QString>

#include <map>
#include <memory>

class CAppVersion;
class CMainDlg;
class CWnd;
class ICmlController;
class CSingleInstanceLock;
class CUpdateSettings;

// The updater's texts by key ("ml_..."), and the message box's parameters.
using LanguageTable = std::map<QString, QString>;

// The updater's application object: reads the command line the client starts it with, derives
// its folders, keeps to one instance per update name, reads its settings, loads the texts of one
// language from its profiles and makes the update engine. In the automatic modes it checks and
// downloads before any window. It answers the skin's hooks while it exists.
class CMainApp : public CWinApp, public IProfileParserListener
{
public:
    static constexpr const char *kDefaultUpdateName = "Liftgate";
    static constexpr const char *kSelfActivated = "Liftgate_self_activated";
    static constexpr const char *kAppQuit = "notify_app_quit";
    static constexpr const char *kCheckUpdate = "notify_check_update";
    // The longest line of standard input read for the access token, in bytes.
    static constexpr int kMaxTokenBytes = 4096;

    CMainApp();
    ~CMainApp() override;

    // The one application object, or null.
    static CMainApp *GetApp();

    // Always false: the program ends after it (through ExitInstance).
    bool InitInstance() override;
    // Writes the settings, deletes the engine and stops the download manager; the base class's
    // answer.
    int ExitInstance() override;

    // True with at least four arguments after the program's path.
    bool ParseCommandLine();
    void InitPaths();
    // The update service's check address for the client's token (percent-encoded).
    QString BuildCheckUrl() const;

    // The language table's operations; nothing happens before the first LoadLanguage.
    QString GetLanguageString(const QString &key) const;
    // The first key, in key order, whose text is exactly text.
    QString FindLanguageKey(const QString &text) const;
    void SetLanguageString(const QString &key, const QString &text);
    // Loads every profile of the language code; true when the table holds a text afterwards.
    bool LoadLanguage(const QString &code);

    // The skin's hooks.
    QString GetSkinFilePath(const QString &path) const;
    QString TranslateText(const QString &text) const;
    QString LookupLanguageString(const QString &text, bool byKey) const;
    QString GetCurrentLanguage() const;

    IXmlObject *CreateObject(const QString &name) override;
    void OnElement(IXmlObject *root) override;
    void OnError(QString message) override;

    // A plain base name (letters, digits, '.', '_', '-'; not "." or "..").
    static bool IsPlainName(const QString &name);
    // What _wtoi makes of a text: an optional sign and the leading digits.
    static int ParseDecimal(const QString &text);
    // The first line of what can be read from fd, up to its line feed or the end of input and
    // at most kMaxTokenBytes; empty (with a warning) for a longer line. Never reads past the
    // line feed.
    static QString ReadInputLine(int fd);

    // Tests: the program folder instead of the running program's (ends with '/'), and where
    // the token is read from for "-".
    void SetProgramDir(const QString &dir) { m_programDir = dir; }
    void SetTokenInput(int fd) { m_tokenInput = fd; }
    // Tests of the engine in process: the start-up ends before the main window.
    void SetShowsMainWindow(bool shows) { m_showsMainWindow = shows; }

    QString ExeDir() const { return m_exeDir; }
    QString SkinDir() const { return m_skinDir; }
    QString DataDir() const { return m_dataDir; }
    QString UpdateName() const { return m_updateName; }
    QString CompanyWord() const { return m_companyWord; }
    QString ClientVersion() const { return m_clientVersion; }
    QString LanguageSwitch() const { return m_languageSwitch; }
    quint32 ClientWindow() const { return m_clientWindow; }
    int Mode() const { return m_mode; }
    QString ServerUrl() const { return m_serverUrl; }
    QString AccessToken() const { return m_accessToken; }
    unsigned int SelfActivatedMessage() const { return m_selfActivatedMessage; }
    unsigned int AppQuitMessage() const { return m_appQuitMessage; }
    unsigned int CheckUpdateMessage() const { return m_checkUpdateMessage; }
    int Closing() const { return m_closing; }
    void SetClosing(int closing) { m_closing = closing; }
    const LanguageTable *GetLanguageTable() const { return m_languageTable.get(); }
    int PerUserData() const { return m_perUserData; }
    void SetPerUserData(int perUserData) { m_perUserData = perUserData; }
    CUpdateSettings *Settings() const { return m_settings.get(); }
    CAppVersion *Engine() const { return m_engine.get(); }
    // The markup controller, made in InitInstance.
    ICmlController *Controller() const { return m_controller; }
    // The main window while it exists.
    CMainDlg *MainDialog() const { return m_mainDialog; }
    void SetMainDialog(CMainDlg *dialog);
    // The message box over the main window (parent null) or the given window, with the title,
    // the text when one is given (also an empty one) and style 1 (title and text) or 3 (title);
    // placed at (x, y) from the main window's top-left when both are 0 or more, else centred.
    // The modal result (IDOK, IDCANCEL, 6 yes, 7 no).
    int ShowMessageBox(
        int x, const QString &title, CWnd *parent, int style, const QString *text, int y);
    QString LanguageName() const { return m_languageName; }
    int IsVistaOrLater() const { return m_isVistaOrLater; }
    int IsWin7OrLater() const { return m_isWin7OrLater; }
    int IsWin8OrLater() const { return m_isWin8OrLater; }

private:
    // Step ten of the start-up: the main window, run modally.
    void runMainWindow();

    QString m_exeDir;
    QString m_skinDir;
    QString m_dataDir;
    QString m_updateName = QLatin1String(kDefaultUpdateName);
    QString m_companyWord;
    QString m_clientVersion;
    QString m_languageSwitch;
    quint32 m_clientWindow = 0;
    int m_mode = 0;
    QString m_serverUrl;
    QString m_accessToken;
    unsigned int m_selfActivatedMessage = 0;
    unsigned int m_appQuitMessage = 0;
    unsigned int m_checkUpdateMessage = 0;
    int m_closing = 0;
    std::unique_ptr<LanguageTable> m_languageTable;
    int m_perUserData = 1;
    std::unique_ptr<CUpdateSettings> m_settings;
    std::unique_ptr<CAppVersion> m_engine;
    ICmlController *m_controller = nullptr;
    CMainDlg *m_mainDialog = nullptr;
    bool m_showsMainWindow = true;
    QString m_languageName;
    int m_isVistaOrLater = 0;
    int m_isWin7OrLater = 0;
    int m_isWin8OrLater = 0;

    std::unique_ptr<CSingleInstanceLock> m_instanceLock;
    QString m_programDir;
    int m_tokenInput = 0;
};
