#pragma once

#include <QString>

// What one LoggedIn call of the single-sign-on service needs.
struct SsoLoggedInRequest
{
    QString endpoint;
    // The namespace of the service's elements.
    QString targetNamespace;
    // Roots trusted besides the system's (a PEM file); empty: the system's alone.
    QString caFile;
    int connectMs = 10000;
    int sendMs = 10000;
    int receiveMs = 30000;
    QString userName;
    QString password;
    QString userIp;
};

// How it went. result: 0 success, the service's code when it refused, -1 when the call failed
// (transport, TLS, HTTP, a SOAP fault, or a reply without its result); soapError: gSOAP's error
// number (0 when the call went through).
struct SsoLoggedInReply
{
    int result = -1;
    int soapError = 0;
    // The SOAP or TLS context could not be made: nothing was sent.
    bool contextFailed = false;
    // gSOAP's text of a failure (a fault string or the TLS library's reason); may be empty.
    QString failure;
    QString sessionToken;
    QString oamId;
};

// One LoggedIn call over HTTPS on a fresh SOAP context: the server's chain must verify against
// the trusted roots and its name must match the endpoint's host. Blocks until the service has
// answered or a time limit passed. Writes no log line; the caller does.
SsoLoggedInReply callLoggedIn(const SsoLoggedInRequest &request);
