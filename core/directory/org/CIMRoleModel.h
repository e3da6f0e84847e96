#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <string>

// The visibility rules in force: six lists of department numbers and user ids. The role handler
// replaces them on the GUI thread while the directory's pools read them, so every list is read
// as a copy and all six are guarded by one lock.
class KXCORE2_EXPORT CIMRoleModel
{
public:
    CIMRoleModel();
    CIMRoleModel(const CIMRoleModel &other);
    CIMRoleModel &operator=(const CIMRoleModel &other);
    ~CIMRoleModel();

    QList<QString> getDeptsInclude() const;
    void setDeptsInclude(const QList<QString> &list);
    QList<QString> getDeptsExclude() const;
    void setDeptsExclude(const QList<QString> &list);
    QList<QString> getUsersInclude() const;
    void setUsersInclude(const QList<QString> &list);
    QList<QString> getUsersExclude() const;
    void setUsersExclude(const QList<QString> &list);
    QList<QString> getDeptHide() const;
    void setDeptsHide(const QList<QString> &list);
    QList<QString> getUserHide() const;
    void setUsersHide(const QList<QString> &list);

    // Where hiding counts as excluding: the excluded entries, then the hidden ones they lack.
    QList<QString> getDeptsExcludedOrHidden() const;
    QList<QString> getUsersExcludedOrHidden() const;

    // Replaces the six lists from a role reply whose "code" is 1; anything else changes nothing.
    // Values are UTF-8.
    void initFromJson(std::string &text);
    // Whether these rules differ from those of current, list by list, order aside.
    bool isChanged(CIMRoleModel *current);

    // "orgrole" in the signed-in user's home folder: the body of the last reply that changed the
    // rules. Loading a missing file changes nothing; saving replaces the file whole or not at all.
    void loadFromFile();
    void saveToFile(const QString &text);
    static QString filePath();

private:
    struct Lists
    {
        QList<QString> deptsInclude;
        QList<QString> deptsExclude;
        QList<QString> usersInclude;
        QList<QString> usersExclude;
        QList<QString> deptsHide;
        QList<QString> usersHide;
    };
    Lists lists() const;
    bool isListChanged(QList<QString> &current, QList<QString> &fresh);

    mutable QMutex m_mutex;
    Lists m_lists;
};
