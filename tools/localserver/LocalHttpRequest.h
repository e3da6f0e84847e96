#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// One HTTP/1.1 request as the local test server reads it, parsed incrementally from the bytes
// of a connection. Its own parser on purpose: the client's code is what is being tested.
class LocalHttpRequest
{
public:
    enum State { NeedMore, Complete, Failed };

    // Bounds of what a peer may make the server hold.
    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

    // Adds received bytes; returns the state after them. Bytes after a complete request are
    // kept in leftover().
    State feed(const QByteArray &bytes);
    QByteArray leftover() const { return m_buffer; }
    State state() const { return m_state; }
    // Status to answer a Failed request with (400, 413, 501).
    int failStatus() const { return m_failStatus; }
    // True once the head is read and the client waits for "100 Continue" before the body.
    bool expectsContinue() const;
    bool headComplete() const { return m_headDone; }

    QByteArray method() const { return m_method; }
    // Path without the query, percent-decoded.
    QString path() const { return m_path; }
    QString query() const { return m_query; }
    QString queryValue(const QString &key) const;
    // The path with each run of slashes as one: a base address that ends in '/' doubles the
    // slash.
    QString normalPath() const;
    // The query's and the body's parameters together (a form or multipart body; the body's
    // win).
    QMap<QString, QString> params() const;
    // Header value by lower-case name; empty when absent.
    QByteArray header(const QByteArray &lowerName) const { return m_headers.value(lowerName); }
    QByteArray body() const { return m_body; }

    // Form fields of an application/x-www-form-urlencoded or multipart/form-data body, and the
    // files of a multipart body (part name -> contents, part name -> file name).
    QMap<QString, QString> fields() const { return m_fields; }
    QMap<QString, QByteArray> files() const { return m_files; }
    QMap<QString, QString> fileNames() const { return m_fileNames; }

    // Decodes "a=1&b=x+y%21" (plus as space).
    static QMap<QString, QString> parseForm(const QByteArray &text);

private:
    State fail(int status);
    bool parseHead(const QByteArray &head);
    State readBody();
    bool readChunked();
    void parseBodyFields();
    bool parseMultipart(const QByteArray &boundary);

    State m_state = NeedMore;
    int m_failStatus = 400;
    QByteArray m_buffer;
    bool m_headDone = false;
    bool m_chunked = false;
    qint64 m_contentLength = 0;

    QByteArray m_method;
    QString m_path;
    QString m_query;
    QMap<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
    QMap<QString, QString> m_fields;
    QMap<QString, QByteArray> m_files;
    QMap<QString, QString> m_fileNames;
};
