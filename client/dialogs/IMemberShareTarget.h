#pragma once

#include <QString>
#include <QVector>

// What the forward-to-members dialog hands its chosen people to: the service-number web page
// window, which builds the share message of the page it shows and sends it to each of them. The
// window installs itself while it lives; tests install a recording one. GUI thread.
class IMemberShareTarget
{
public:
    // Sends the page shown now to the ids (in id order, never empty).
    virtual void shareToMembers(const QVector<QString> &ids) = 0;

    // The target installed, or null.
    static IMemberShareTarget *installed();
    // Installs the target (null to remove it).
    static void install(IMemberShareTarget *target);

protected:
    ~IMemberShareTarget() = default;
};
