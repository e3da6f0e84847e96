#pragma once

#include <QLibrary>
#include <QString>

#include <curl/curl.h>

// libcurl, loaded on the first request that needs it rather than linked: the library and the
// dozens it brings (Kerberos, LDAP, GnuTLS, ssh, ...) stay out of a program's start, which most
// often makes no such request. Every function this code calls is resolved together, so a library
// that lacks one is refused at load, never at a call.
class CCurlLibrary
{
public:
    // The soname the process loads.
    static const char *const kFileName;

    // The process's library, loaded and curl_global_init'ed on the first call, on whichever
    // thread; null when it cannot be, which is logged once as a warning.
    static const CCurlLibrary *instance();
    // libcurl's text for a result code; loads nothing (a fixed text while no library is).
    static QString errorText(int code);

    // Loads the library of that file name and initialises it; errorString() says why not.
    explicit CCurlLibrary(const QString &fileName);
    // The library stays loaded: handles may still be released on other threads at exit.
    ~CCurlLibrary() = default;
    CCurlLibrary(const CCurlLibrary &) = delete;
    CCurlLibrary &operator=(const CCurlLibrary &) = delete;

    bool isReady() const { return m_bReady; }
    QString errorString() const { return m_strError; }

    CURL *easyInit() const { return m_easyInit(); }
    void easyCleanup(CURL *curl) const { m_easyCleanup(curl); }
    template <typename T> CURLcode easySetopt(CURL *curl, CURLoption option, T value) const
    {
        return m_easySetopt(curl, option, value);
    }
    template <typename T> CURLcode easyGetinfo(CURL *curl, CURLINFO info, T *value) const
    {
        return m_easyGetinfo(curl, info, value);
    }
    CURLcode easyPerform(CURL *curl) const { return m_easyPerform(curl); }
    const char *easyStrerror(CURLcode code) const { return m_easyStrerror(code); }

    curl_mime *mimeInit(CURL *curl) const { return m_mimeInit(curl); }
    void mimeFree(curl_mime *mime) const { m_mimeFree(mime); }
    curl_mimepart *mimeAddpart(curl_mime *mime) const { return m_mimeAddpart(mime); }
    CURLcode mimeName(curl_mimepart *part, const char *name) const
    {
        return m_mimeName(part, name);
    }
    CURLcode mimeData(curl_mimepart *part, const char *data, size_t size) const
    {
        return m_mimeData(part, data, size);
    }
    CURLcode mimeFiledata(curl_mimepart *part, const char *path) const
    {
        return m_mimeFiledata(part, path);
    }

    CURLU *url() const { return m_url(); }
    CURLUcode urlSet(CURLU *url, CURLUPart part, const char *text, unsigned int flags) const
    {
        return m_urlSet(url, part, text, flags);
    }
    CURLUcode urlGet(CURLU *url, CURLUPart part, char **text, unsigned int flags) const
    {
        return m_urlGet(url, part, text, flags);
    }
    void urlCleanup(CURLU *url) const { m_urlCleanup(url); }
    void freeText(char *text) const { m_free(text); }

    CURLM *multiInit() const { return m_multiInit(); }
    CURLMcode multiCleanup(CURLM *multi) const { return m_multiCleanup(multi); }
    CURLMcode multiWakeup(CURLM *multi) const { return m_multiWakeup(multi); }
    CURLMcode multiAddHandle(CURLM *multi, CURL *curl) const
    {
        return m_multiAddHandle(multi, curl);
    }
    CURLMcode multiRemoveHandle(CURLM *multi, CURL *curl) const
    {
        return m_multiRemoveHandle(multi, curl);
    }
    CURLMcode multiPerform(CURLM *multi, int *running) const
    {
        return m_multiPerform(multi, running);
    }
    CURLMsg *multiInfoRead(CURLM *multi, int *left) const { return m_multiInfoRead(multi, left); }
    CURLMcode multiPoll(
        CURLM *multi, curl_waitfd *fds, unsigned int count, int timeoutMs, int *ready) const
    {
        return m_multiPoll(multi, fds, count, timeoutMs, ready);
    }

private:
    template <typename F> void resolve(F &function, const char *name);

    QLibrary m_library;
    bool m_bReady = false;
    QString m_strError;

    decltype(&::curl_global_init) m_globalInit = nullptr;
    decltype(&::curl_easy_init) m_easyInit = nullptr;
    decltype(&::curl_easy_cleanup) m_easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) m_easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) m_easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) m_easyPerform = nullptr;
    decltype(&::curl_easy_strerror) m_easyStrerror = nullptr;
    decltype(&::curl_mime_init) m_mimeInit = nullptr;
    decltype(&::curl_mime_free) m_mimeFree = nullptr;
    decltype(&::curl_mime_addpart) m_mimeAddpart = nullptr;
    decltype(&::curl_mime_name) m_mimeName = nullptr;
    decltype(&::curl_mime_data) m_mimeData = nullptr;
    decltype(&::curl_mime_filedata) m_mimeFiledata = nullptr;
    decltype(&::curl_url) m_url = nullptr;
    decltype(&::curl_url_set) m_urlSet = nullptr;
    decltype(&::curl_url_get) m_urlGet = nullptr;
    decltype(&::curl_url_cleanup) m_urlCleanup = nullptr;
    decltype(&::curl_free) m_free = nullptr;
    decltype(&::curl_multi_init) m_multiInit = nullptr;
    decltype(&::curl_multi_cleanup) m_multiCleanup = nullptr;
    decltype(&::curl_multi_wakeup) m_multiWakeup = nullptr;
    decltype(&::curl_multi_add_handle) m_multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) m_multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) m_multiPerform = nullptr;
    decltype(&::curl_multi_info_read) m_multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) m_multiPoll = nullptr;
};
