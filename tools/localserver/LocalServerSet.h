#pragma once

#include "LocalFixture.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CLocalImServer;

// Options of one run of the test server; each listener adds its own.
struct CLocalServerOptions
{
    quint16 imPort = 0; // 0: any free port
};

// Starts the listeners of the test server from one fixture and tells their ports.
class CLocalServerSet : public QObject
{
    Q_OBJECT
public:
    explicit CLocalServerSet(QObject *parent = nullptr);
    ~CLocalServerSet() override;

    bool start(const CLocalFixture &fixture, const CLocalServerOptions &options,
               QString *error = nullptr);

    CLocalImServer *imServer() const { return m_pImServer; }
    // Machine-readable lines such as "im_port=12345", one per listener.
    QStringList portLines() const;

private:
    CLocalImServer *m_pImServer = nullptr;
};
