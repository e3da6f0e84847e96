/*
 * Loads libcurl at run time, looks up its functions and runs curl_global_init. instance() does
 * this once per process and publishes the object through g_loaded only when it is ready.
 * errorText() reads the same pointer, so it never starts a load itself.
 */
#include "session/http/CCurlLibrary.h"

#include "session/http/HttpLog.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<const CCurlLibrary *> g_loaded { nullptr };

} // namespace

const char *const CCurlLibrary::kFileName = "libcurl.so.4";

const CCurlLibrary *CCurlLibrary::instance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Never deleted: a handle may be released on another thread while the process ends.
        auto *library = new CCurlLibrary(QString::fromLatin1(kFileName));
        // A failure is final for the process: call_once has run, g_loaded stays null and later
        // calls return null without another try or warning.
        if (!library->isReady()) {
            qCWarning(lcKxHttp).noquote()
                << QStringLiteral("libcurl cannot be used, HTTP transfers fail: %1")
                       .arg(library->errorString());
            delete library;
            return;
        }
        g_loaded.store(library);
    });
    return g_loaded.load();
}

QString CCurlLibrary::errorText(int code)
{
    if (const CCurlLibrary *library = g_loaded.load())
        return QString::fromUtf8(library->easyStrerror(CURLcode(code)));
    return QStringLiteral("libcurl is not loaded");
}

// F is deduced from the member passed in, so the cast gives each address the signature that curl's
// header declares.
template <typename F> void CCurlLibrary::resolve(F &function, const char *name)
{
    function = reinterpret_cast<F>(m_library.resolve(name));
    // Only the first missing name is kept, though the later lookups still run. If both
    // curl_multi_wakeup and curl_multi_poll are lacking, the error names curl_multi_wakeup.
    if (!function && m_strError.isEmpty())
        m_strError = QStringLiteral("%1 lacks %2").arg(m_library.fileName(), QLatin1String(name));
}

CCurlLibrary::CCurlLibrary(const QString &fileName)
    : m_library(fileName)
{
    if (!m_library.load()) {
        m_strError = m_library.errorString();
        return;
    }
    resolve(m_globalInit, "curl_global_init");
    resolve(m_easyInit, "curl_easy_init");
    resolve(m_easyCleanup, "curl_easy_cleanup");
    resolve(m_easySetopt, "curl_easy_setopt");
    resolve(m_easyGetinfo, "curl_easy_getinfo");
    resolve(m_easyPerform, "curl_easy_perform");
    resolve(m_easyStrerror, "curl_easy_strerror");
    resolve(m_mimeInit, "curl_mime_init");
    resolve(m_mimeFree, "curl_mime_free");
    resolve(m_mimeAddpart, "curl_mime_addpart");
    resolve(m_mimeName, "curl_mime_name");
    resolve(m_mimeData, "curl_mime_data");
    resolve(m_mimeFiledata, "curl_mime_filedata");
    resolve(m_url, "curl_url");
    resolve(m_urlSet, "curl_url_set");
    resolve(m_urlGet, "curl_url_get");
    resolve(m_urlCleanup, "curl_url_cleanup");
    resolve(m_free, "curl_free");
    resolve(m_multiInit, "curl_multi_init");
    resolve(m_multiCleanup, "curl_multi_cleanup");
    resolve(m_multiWakeup, "curl_multi_wakeup");
    resolve(m_multiAddHandle, "curl_multi_add_handle");
    resolve(m_multiRemoveHandle, "curl_multi_remove_handle");
    resolve(m_multiPerform, "curl_multi_perform");
    resolve(m_multiInfoRead, "curl_multi_info_read");
    resolve(m_multiPoll, "curl_multi_poll");
    // Must come before the first call through a resolved pointer, since a missing function leaves
    // its pointer null.
    if (!m_strError.isEmpty())
        return;
    const CURLcode init = m_globalInit(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        m_strError = QStringLiteral("curl_global_init failed: %1")
                         .arg(QString::fromUtf8(m_easyStrerror(init)));
        return;
    }
    // Set last, so a ready object has every pointer filled and curl initialised.
    m_bReady = true;
}
