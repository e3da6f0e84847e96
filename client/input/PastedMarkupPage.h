#pragma once

#include <QNetworkAccessManager>
#include <QWebPage>

// The off-screen page pasted markup is parsed in. The markup comes from anywhere, so the page
// runs no script and no plugin, loads no picture, and its network refuses every request:
// parsing it never reaches a server or a file. The pictures the chat edit keeps are fetched by
// the edit itself.
class CPastedMarkupPage : public QWebPage
{
    Q_OBJECT
public:
    explicit CPastedMarkupPage(QObject *parent = nullptr);

    // The requests the page made and had refused, for the tests.
    int refusedRequests() const;

protected:
    // No dialogs either, should anything ask.
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &msg) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue,
        QString *result) override;
    QObject *createPlugin(const QString &classid, const QUrl &url, const QStringList &paramNames,
        const QStringList &paramValues) override;
};

// A network that answers every request with an error at once.
class CRefusingNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit CRefusingNetworkAccessManager(QObject *parent = nullptr);
    int refused() const { return m_nRefused; }

protected:
    QNetworkReply *createRequest(
        Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    int m_nRefused = 0;
};
