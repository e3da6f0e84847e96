// The global table of namespaces that gSOAP's runtime looks for; each call replaces it with one
// that carries the installation's target namespace (SsoLoggedInCall).
#include "SsoAccessH.h"

#include "SsoAccess.nsmap"
