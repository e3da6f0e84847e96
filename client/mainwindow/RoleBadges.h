#pragma once

class QImage;

// The role badges of member rows: a pill per team role (1 owner, 2 administrator, any other a
// transparent one of the same width), made on first use and shared by every list for the whole run.
// A row's badge identity tells the role it shows. GUI thread for the first use of a role (the
// text is translated); the cache has its own lock.
QImage *roleBadge(int role);
