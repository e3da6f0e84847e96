#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The condition, order and row limit of a query on one table. Conditions hold '?' placeholders
// whose values are kept beside them in order and bound by the table; no value ever enters the
// text. Column names come only from the table classes.
class KXCORE2_EXPORT SelectionCriteriaBase
{
public:
    SelectionCriteriaBase() = default;
    SelectionCriteriaBase(const SelectionCriteriaBase &other) = default;
    SelectionCriteriaBase &operator=(const SelectionCriteriaBase &other) = default;
    virtual ~SelectionCriteriaBase();

    // A condition, or a group, is joined to what came before with " and " unless a connector or
    // an opening parenthesis stands just before it.
    void addCondition(const QString &condition, const QVariantList &values = {});
    void addAnd();
    void addOr();
    void openParen();
    void closeParen();

    // Closes every parenthesis left open, then returns the condition.
    QString where();
    // The condition with its open parentheses closed, leaving the criteria as they are.
    QString balancedWhere() const;
    QVariantList whereValues() const { return m_whereValues; }

    QString orderBy() const { return m_orderBy; }
    // Ignored when the name already occurs in the order; numeric sorts by the column's number.
    void addOrderBy(const QString &column, bool ascending = true, bool numeric = false);

    // "offset,count"; empty unless the table's criteria offer a limit.
    QString limit() const { return m_limit; }

protected:
    void setLimitText(int offset, int count);

    // The builders of the table criteria.
    void addEquals(const QString &column, const QVariant &value);
    void addIn(const QString &column, const QStringList &values, bool negate = false);
    // The column contains the text; '%', '_' and '\' in it match only themselves.
    void addContains(const QString &column, const QString &text);
    // The column, a list kept as ",a,b", holds the whole element (10 does not match 100, and
    // wildcards in the element match only themselves).
    void addListHolds(const QString &column, const QString &element, bool negate = false);

private:
    bool needsConnector() const;

    int m_openParens = 0;
    bool m_connectorPending = false;
    QString m_where;
    QVariantList m_whereValues;
    QString m_orderBy;
    QString m_limit;
};

// The text with LIKE's wildcards and '\' escaped by '\' (for "... LIKE ? ESCAPE '\'").
KXCORE2_EXPORT QString likeEscaped(const QString &text);
// LIKE pattern for "contains": the escaped text between '%'.
KXCORE2_EXPORT QString likeContainsPattern(const QString &text);
