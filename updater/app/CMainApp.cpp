/*
 * Takes the updater from its command line to its cleanup. InitInstance reads the arguments,
 * settles the folders, takes the single-instance lock, loads the texts and creates the engine and
 * the download manager; the mode then decides whether a check comes before the main window. The
 * constructor installs skin hooks that reach this object through g_app for its texts and skin
 * paths. LoadLanguage fills the shared language table through a parser that calls back into
 * CreateObject, OnElement and OnError. ExitInstance saves the settings and takes everything down.
 */
#include "updater/app/CMainApp.h"

#include "updater/app/CAppVersion.h"
#include "updater/app/CDownloaderManager.h"
#include "updater/app/CMainDlg.h"
#include "updater/app/CProfileObject.h"
#include "updater/app/CProfileParser.h"
#include "updater/app/CUIDialog.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterLog.h"
#include "updater/skin/CDynamicClass.h"
#include "updater/skin/ICmlController.h"
#include "updater/skin/IXmlObject.h"
#include "updater/skin/SkinHooks.h"

#include "platform/CPrivateDir.h"
#include "platform/CSingleInstanceLock.h"
#include "platform/KxPlatform.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// The hooks are plain functions without a context argument, so they find the application here.
// Each has its own answer for the time when there is none.
CMainApp *g_app = nullptr;

QString hookSkinFilePath(const QString &path)
{
    return g_app ? g_app->GetSkinFilePath(path) : path;
}

QString hookTranslateText(const QString &text)
{
    return g_app ? g_app->TranslateText(text) : text;
}

QString hookLookupLanguageString(const QString &text, bool byKey)
{
    return g_app ? g_app->LookupLanguageString(text, byKey) : QString();
}

QString hookCurrentLanguage()
{
    return g_app ? g_app->GetCurrentLanguage() : QStringLiteral("en-US");
}

const char kNoLanguage[] = "Failed to find language resource!";

} // namespace

CMainApp::CMainApp()
    : CWinApp(QLatin1String(kDefaultUpdateName))
    , m_selfActivatedMessage(IWindowMessages::registerMessage(QLatin1String(kSelfActivated)))
    , m_appQuitMessage(IWindowMessages::registerMessage(QLatin1String(kAppQuit)))
    , m_checkUpdateMessage(IWindowMessages::registerMessage(QLatin1String(kCheckUpdate)))
{
    // Set before the hooks are installed, so that a hook called right away finds the application.
    g_app = this;
    SkinHooks hooks;
    hooks.skinFilePath = hookSkinFilePath;
    hooks.translateText = hookTranslateText;
    hooks.lookupLanguageString = hookLookupLanguageString;
    hooks.currentLanguage = hookCurrentLanguage;
    SkinHooks::Install(hooks);
}

CMainApp::~CMainApp()
{
    // The engine refers to the application to the end.
    m_engine.reset();
    // A start that ended before ExitInstance (another instance runs) still made the controller.
    if (m_controller) {
        m_controller->Release();
        m_controller = nullptr;
    }
    // Only the object g_app points to withdraws the hooks; default hooks replace them before it is
    // gone, so none of them is left relying on it.
    if (g_app == this) {
        SkinHooks::Install(SkinHooks());
        g_app = nullptr;
    }
}

CMainApp *CMainApp::GetApp()
{
    return g_app;
}

// The update name becomes a folder name in InitPaths and names the lock, so it may hold only ASCII
// letters, digits, dot, underscore and hyphen. "my-app_2.0" passes; "a/b", ".." and the empty name
// do not.
bool CMainApp::IsPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Skips leading spaces, takes one sign and then digits up to the first other character, so
// trailing text is ignored: " -12x" gives -12. Text without leading digits gives 0.
int CMainApp::ParseDecimal(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Held at INT_MAX + 1, that is 2147483648: a long run of digits cannot overflow value, and
        // the negated limit is still exactly INT_MIN. "99999999999" ends as INT_MAX through the
        // qBound below.
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return int(qBound<qint64>(INT_MIN, value, INT_MAX));
}

QString CMainApp::ReadInputLine(int fd)
{
    QByteArray line;
    // One byte at a time: nothing after the line feed is taken, and nothing is waited for once
    // the line is there.
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        // A signal can interrupt the read before a byte arrives; the read is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            qCWarning(lcLiftgate, "cannot read the access token from standard input: %s",
                std::strerror(errno));
            return QString();
        }
        // The end of the input closes the line too, so a token sent without a line feed is
        // accepted.
        if (n == 0 || c == '\n')
            break;
        // Tested before the append, so a line of exactly kMaxTokenBytes still passes. A longer one
        // gives an empty token, never a shortened one.
        if (line.size() == kMaxTokenBytes) {
            qCWarning(lcLiftgate,
                "the access token on standard input is longer than %d bytes; "
                "not used",
                kMaxTokenBytes);
            return QString();
        }
        line.append(c);
    }
    // A line ended by carriage return and line feed leaves the carriage return here, which is not
    // part of the token.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool CMainApp::ParseCommandLine()
{
    const QStringList args = Arguments();
    const int argc = args.size();
    // The program name and four arguments are required. The later ones are optional by position,
    // and a missing one leaves its member as it was.
    if (argc < 5)
        return false;
    if (IsPlainName(args.at(1))) {
        m_updateName = args.at(1);
    } else {
        qCWarning(lcLiftgate, "the update name is not a plain name; \"%s\" is used instead",
            kDefaultUpdateName);
        m_updateName = QLatin1String(kDefaultUpdateName);
    }
    m_companyWord = args.at(2);
    m_clientVersion = args.at(3);
    m_languageSwitch = args.at(4);
    if (argc >= 6)
        m_clientWindow = quint32(ParseDecimal(args.at(5)));
    if (argc >= 7)
        m_mode = ParseDecimal(args.at(6));
    if (argc >= 8)
        m_serverUrl = args.at(7);
    if (argc >= 9) {
        // A lone "-" stands for a token on m_tokenInput, which keeps it out of the argument list
        // that other processes can see. If the line cannot be used, the token is empty.
        if (args.at(8) == QLatin1String("-")) {
            m_accessToken = ReadInputLine(m_tokenInput);
            qCInfo(lcLiftgate, "the access token was read from standard input");
        } else {
            m_accessToken = args.at(8);
        }
    }
    // Whoever writes a line from now on, the token is not in it.
    UpdaterLog::addSecret(m_accessToken);
    // BuildCheckUrl puts the token into the address percent-encoded, so a logged address would
    // show this form: "a+b" appears as "a%2Bb".
    UpdaterLog::addSecret(QString::fromLatin1(QUrl::toPercentEncoding(m_accessToken)));
    return true;
}

// Needs the update name, so it runs after ParseCommandLine. The program, data and skin folders end
// with a slash, and the rest of the class appends names to them directly.
void CMainApp::InitPaths()
{
    const std::shared_ptr<IKnownFolders> folders = KxPlatform::knownFolders();
    m_exeDir = m_programDir.isEmpty() ? folders->applicationDir() : m_programDir;
    if (!m_exeDir.endsWith(QLatin1Char('/')))
        m_exeDir += QLatin1Char('/');
    if (m_perUserData) {
        const QString appData = folders->folderPath(IKnownFolders::AppData);
        if (appData.isEmpty()) {
            qCWarning(lcLiftgate, "there is no application data folder");
            // With an empty data folder the download manager falls back to the program's own
            // folder.
            m_dataDir.clear();
        } else {
            m_dataDir = appData + QLatin1Char('/') + m_updateName + QLatin1Char('/');
            if (!CPrivateDir::ensurePrivate(m_dataDir))
                qCWarning(
                    lcLiftgate, "the data folder %s cannot be made private", qPrintable(m_dataDir));
        }
    } else {
        m_dataDir = m_exeDir;
    }
    // Uses the default name, not m_updateName: another update name changes the data folder and the
    // lock but not the skin.
    m_skinDir
        = m_exeDir + QStringLiteral("Skin/") + QLatin1String(kDefaultUpdateName) + QLatin1Char('/');

    const std::shared_ptr<IOsFacts> os = KxPlatform::osFacts();
    const int major = os->majorVersion();
    const int minor = os->minorVersion();
    // Compared as major and minor together: 6.0 sets only the first flag, 6.1 the first two, and
    // 6.2 or any higher major version all three.
    m_isVistaOrLater = major >= 6 ? 1 : 0;
    m_isWin7OrLater = major > 6 || (major == 6 && minor > 0) ? 1 : 0;
    m_isWin8OrLater = major > 6 || (major == 6 && minor > 1) ? 1 : 0;
}

QString CMainApp::BuildCheckUrl() const
{
    // The client hands over its service address as its login reply names it, with or without
    // the closing separator; the check sits below it either way.
    QString base = m_serverUrl;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Encoded because a character such as "&" or "#" in the token would otherwise end the
    // parameter's value early.
    return base + QStringLiteral("app/checkupdate?accessToken=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_accessToken));
}

// Returns false on every path, also after a complete run: the modal main window opens and closes
// inside this call.
bool CMainApp::InitInstance()
{
    if (!ParseCommandLine())
        return false;
    InitPaths();
    qCInfo(lcLiftgate, "checking for client %s in mode %d (update name %s)",
        qPrintable(m_clientVersion), m_mode, qPrintable(m_updateName));

    // Kept in a member so that the lock outlasts this call. It goes by the update name, so
    // updaters with different names do not hold each other back.
    m_instanceLock = std::make_unique<CSingleInstanceLock>(m_updateName);
    switch (m_instanceLock->tryLock()) {
    case CSingleInstanceLock::Held:
        break;
    case CSingleInstanceLock::HeldElsewhere:
        // The running updater brings its window to the front; its title is not known here,
        // as no profile is loaded yet, so every window is told.
        qCInfo(lcLiftgate, "another updater runs; it is asked to come to the front");
        KxPlatform::windowMessages()->postMessage(
            IWindowMessages::Broadcast, m_selfActivatedMessage, 0, 0);
        return false;
    case CSingleInstanceLock::Failed:
        qCWarning(lcLiftgate, "the single-instance lock is not available; going on without it");
        break;
    }

    m_settings = std::make_unique<CUpdateSettings>(m_exeDir, m_dataDir);
    QString code = m_settings->Language();
    // The command line wins over the saved language: "/chs" and "/ja" pick theirs, other text
    // picks English, and an empty switch keeps the saved one.
    if (!m_languageSwitch.isEmpty()) {
        if (m_languageSwitch == QLatin1String("/chs"))
            code = QStringLiteral("zh-CN");
        else if (m_languageSwitch == QLatin1String("/ja"))
            code = QStringLiteral("ja");
        else
            code = QStringLiteral("en-US");
    }
    // LoadLanguage empties the table before it fills it, so the English fallback is not mixed with
    // remains of the first attempt.
    if (!LoadLanguage(code) && !LoadLanguage(QStringLiteral("en-US"))) {
        qCWarning(lcLiftgate, "no language profile for %s nor en-US in %slang/", qPrintable(code),
            qPrintable(m_exeDir));
        // The message is a built-in text, as there is no language table to take one from at this
        // point.
        KxPlatform::messageBox()->show(nullptr, QLatin1String(kNoLanguage), AppName(),
            IMessageBox::Ok | IMessageBox::IconWarning);
        return false;
    }
    qCInfo(lcLiftgate, "texts of %s loaded (%s)", qPrintable(code), qPrintable(m_languageName));

    m_controller = CreateCmlController();
    m_engine = std::make_unique<CAppVersion>(*this);
    // This call creates the manager, with the data folder settled above; the check address needs
    // the server address and token from the command line.
    CDownloaderManager::GetInstance(m_dataDir, 20, 3)->SetCheckUrl(BuildCheckUrl());
    // Other modes skip this block and go straight to the window, without a check here.
    if (m_mode == 1 || m_mode == 2) {
        // The automatic checks: nothing shows unless an update is due.
        if (!m_engine->HasNewVersion(false, false)) {
            qCInfo(lcLiftgate, "the client is current; nothing to show");
            return false;
        }
        // A download is started only if the installer is not there yet and none is under way; in
        // each of the three cases the run goes on to the window.
        if (m_engine->InstallerExists()) {
            qCInfo(lcLiftgate, "the installer of %s was downloaded before",
                qPrintable(m_engine->ServerVersion()));
        } else if (!m_engine->Downloading()) {
            m_engine->SetDownloading(1);
            m_engine->DownloadInstaller();
        }
    }
    if (m_showsMainWindow)
        runMainWindow();
    return false;
}

void CMainApp::runMainWindow()
{
    auto dialog = std::make_unique<CMainDlg>();
    // Registered before the modal loop, because ShowMessageBox takes the main dialog as its
    // default owner and as its reference for positions. It is withdrawn below before the dialog
    // object is destroyed, so no dangling pointer remains.
    SetMainDialog(dialog.get());
    dialog->DoModal();
    // The window may already be gone when the modal loop ends, so it is destroyed only if its
    // handle still exists.
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    SetMainDialog(nullptr);
}

void CMainApp::SetMainDialog(CMainDlg *dialog)
{
    m_mainDialog = dialog;
    m_pMainWnd = dialog ? dialog->GetHostWidget() : nullptr;
}

int CMainApp::ShowMessageBox(
    int x, const QString &title, CWnd *parent, int style, const QString *text, int y)
{
    CWnd *owner = parent ? parent : m_mainDialog;
    // The box gets its content through the language table: names starting with "ml_" are looked up
    // there by TranslateText, so the entries have to be set before the box opens.
    SetLanguageString(QStringLiteral("ml_Message_Text_1"), title);
    if (text)
        SetLanguageString(QStringLiteral("ml_Message_Text_2"), *text);
    SetLanguageString(QStringLiteral("ml_Message_Type"), QStringLiteral("16"));
    SetLanguageString(QStringLiteral("ml_Message_Style"), QString::number(style));
    CUIDialog box(200, owner);
    box.m_markupFile = m_skinDir + QStringLiteral("DialogMessageBox.cml");
    // x and y count from the main window's top left corner: with the window at 100, 50, the values
    // 20 and 30 put the box at 120, 80. A negative value, or no main dialog, leaves the box's own
    // position.
    if (x >= 0 && y >= 0 && m_mainDialog) {
        QRect main;
        m_mainDialog->GetWindowRect(&main);
        box.m_posX = main.left() + x;
        box.m_posY = main.top() + y;
    }
    return box.DoModal();
}

int CMainApp::ExitInstance()
{
    // Null when the start ended before the settings were made, for example because another updater
    // runs.
    if (m_settings) {
        m_settings->Save();
        m_settings.reset();
    }
    // The engine was given a reference to this application, so it goes while the controller and
    // the language table still exist.
    m_engine.reset();
    if (m_controller) {
        m_controller->Release();
        // Cleared so that the destructor does not release it a second time.
        m_controller = nullptr;
    }
    m_languageTable.reset();
    CDownloaderManager::GetInstance(m_dataDir, 20, 3)->Stop();
    CDynamicClass::ReleaseClassMap();
    return CWinApp::ExitInstance();
}

QString CMainApp::GetLanguageString(const QString &key) const
{
    if (!m_languageTable)
        return QString();
    const auto found = m_languageTable->find(key);
    return found == m_languageTable->end() ? QString() : found->second;
}

// Goes through the whole table from text to key. If several keys share the text, the first in the
// table's order is returned; an unknown text gives an empty string.
QString CMainApp::FindLanguageKey(const QString &text) const
{
    if (!m_languageTable)
        return QString();
    for (const auto &entry : *m_languageTable) {
        if (entry.second == text)
            return entry.first;
    }
    return QString();
}

void CMainApp::SetLanguageString(const QString &key, const QString &text)
{
    // Without a table the text is dropped silently. An existing entry is overwritten, which is how
    // a later profile wins over an earlier one.
    if (m_languageTable)
        (*m_languageTable)[key] = text;
}

bool CMainApp::LoadLanguage(const QString &code)
{
    const QString folder = m_exeDir + QStringLiteral("lang/") + code + QLatin1Char('/');
    if (m_languageTable)
        m_languageTable->clear();
    else
        m_languageTable = std::make_unique<LanguageTable>();

    // Hidden names are not listed; the order is the names' own, as later files win.
    QStringList files = QDir(folder).entryList(
        QStringList { QStringLiteral("*.xaml") }, QDir::Files, QDir::NoSort);
    // No profile at all is a failure, on which InitInstance tries English.
    if (files.isEmpty())
        return false;
    std::sort(files.begin(), files.end());
    auto *parser = new CProfileParser(this);
    parser->Load(folder + QStringLiteral("common.xaml"));
    for (const QString &name : qAsConst(files))
        parser->Load(folder + name);
    parser->Release();
    // Profiles that were found but gave no text count as a failure too.
    return !m_languageTable->empty();
}

QString CMainApp::GetSkinFilePath(const QString &path) const
{
    // An absolute path is used as it is; "img/a.png" is looked for below the skin folder.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return m_skinDir + path;
}

QString CMainApp::TranslateText(const QString &text) const
{
    if (!text.startsWith(QLatin1String("ml_")))
        return text;
    const QString translated = GetLanguageString(text);
    // A key without a text is shown as the key itself, so a missing translation is visible and not
    // blank.
    return translated.isEmpty() ? text : translated;
}

QString CMainApp::LookupLanguageString(const QString &text, bool byKey) const
{
    // Works both ways: from key to text, or from text back to its key.
    return byKey ? GetLanguageString(text) : FindLanguageKey(text);
}

QString CMainApp::GetCurrentLanguage() const
{
    const QString language = m_settings ? m_settings->Language() : QString();
    return language.isEmpty() ? QStringLiteral("en-US") : language;
}

// The element's name does not matter: each request gets a new CProfileObject, or null when memory
// runs out.
IXmlObject *CMainApp::CreateObject(const QString &)
{
    return new (std::nothrow) CProfileObject;
}

// Takes the texts from the root's direct children and releases the root at the end, so the caller
// must not use it afterwards.
void CMainApp::OnElement(IXmlObject *root)
{
    if (!root)
        return;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        IXmlObject *child = root->GetChild(i);
        if (child->GetName() != QLatin1String("sys:String") || child->GetAttributeCount() < 1)
            continue;
        QString name;
        QString key;
        // Only the first attribute is read, so x:Key has to come first in the element; otherwise
        // the text is skipped. Empty keys and empty texts are skipped as well.
        child->GetAttribute(name, key, 0);
        const QString text = child->GetText();
        if (name != QLatin1String("x:Key") || key.isEmpty() || text.isEmpty())
            continue;
        if (key == QLatin1String("LanguageName")) {
            m_languageName = text;
            SetLanguageString(key, text);
        } else if (key == QLatin1String("LanguageDescription")) {
            // The description is stored under the language's name, not under its own key, so
            // LanguageName has to be read before it. With the name "English", the description
            // becomes the entry "English".
            SetLanguageString(m_languageName, text);
        } else {
            SetLanguageString(key, text);
        }
    }
    root->Release();
}

void CMainApp::OnError(QString message)
{
    // A broken or missing profile is skipped; the others still load.
    qCWarning(lcLiftgate, "language profile: %s", qPrintable(message));
}
