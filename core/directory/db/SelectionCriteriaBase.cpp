/*
 * Builds the text of a query's condition, order and limit piece by piece, with the bound values in
 * a parallel list. The add functions for equality, lists and patterns all end in addCondition,
 * which appends text and values together so that placeholders and values stay in step.
 * needsConnector decides from the text so far whether a joining word fits, and m_openParens counts
 * the groups still to be closed.
 */
#include "directory/db/SelectionCriteriaBase.h"

SelectionCriteriaBase::~SelectionCriteriaBase() = default;

bool SelectionCriteriaBase::needsConnector() const
{
    // After an opening parenthesis a connector would make "( and x".
    return !m_connectorPending && !m_where.isEmpty() && !m_where.endsWith(QLatin1Char('('));
}

void SelectionCriteriaBase::addCondition(const QString &condition, const QVariantList &values)
{
    // The condition is not wrapped in parentheses, and SQL binds "and" tighter than "or": a,
    // addOr, b, then c gives "a or b and c". Use openParen and closeParen to group the "or" part.
    if (needsConnector())
        m_where += QStringLiteral(" and ");
    m_where += condition;
    m_whereValues += values;
    m_connectorPending = false;
}

void SelectionCriteriaBase::addAnd()
{
    // Does nothing at the start, after "(" or after another connector, so of addAnd followed by
    // addOr the first one stands.
    if (!needsConnector())
        return;
    m_where += QStringLiteral(" and ");
    m_connectorPending = true;
}

void SelectionCriteriaBase::addOr()
{
    if (!needsConnector())
        return;
    m_where += QStringLiteral(" or ");
    m_connectorPending = true;
}

void SelectionCriteriaBase::openParen()
{
    // Joined like a condition, so "a" then a group never makes "a(".
    if (needsConnector())
        m_where += QStringLiteral(" and ");
    m_where += QLatin1Char('(');
    ++m_openParens;
}

void SelectionCriteriaBase::closeParen()
{
    if (m_openParens <= 0)
        return;
    m_where += QLatin1Char(')');
    --m_openParens;
}

QString SelectionCriteriaBase::where()
{
    // Changes the criteria: conditions added later land outside the groups closed here. Use
    // balancedWhere to read the text while a group is still being filled.
    while (m_openParens > 0)
        closeParen();
    return m_where;
}

QString SelectionCriteriaBase::balancedWhere() const
{
    return m_where + QString(qMax(0, m_openParens), QLatin1Char(')'));
}

void SelectionCriteriaBase::addOrderBy(const QString &column, bool ascending, bool numeric)
{
    if (m_orderBy.contains(column))
        return;
    if (!m_orderBy.isEmpty())
        m_orderBy += QStringLiteral(", ");
    // Columns sort in the order they were added; a numeric, descending "rank" becomes "cast(rank
    // as signed) desc".
    m_orderBy += numeric ? QStringLiteral("cast(%1 as signed)").arg(column) : column;
    if (!ascending)
        m_orderBy += QStringLiteral(" desc");
}

void SelectionCriteriaBase::setLimitText(int offset, int count)
{
    // Offset comes first: setLimitText(20, 10) gives "20,10", which skips 20 rows and returns up
    // to 10.
    m_limit = QString::number(offset) + QLatin1Char(',') + QString::number(count);
}

void SelectionCriteriaBase::addEquals(const QString &column, const QVariant &value)
{
    addCondition(column + QStringLiteral(" = ?"), { value });
}

void SelectionCriteriaBase::addIn(const QString &column, const QStringList &values, bool negate)
{
    QStringList marks;
    QVariantList bound;
    for (const QString &value : values) {
        marks << QStringLiteral("?");
        bound << value;
    }
    addCondition(column + (negate ? QStringLiteral(" not in (") : QStringLiteral(" in ("))
            + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        bound);
}

void SelectionCriteriaBase::addContains(const QString &column, const QString &text)
{
    // The escape clause must stay paired with likeEscaped, which puts a backslash before
    // wildcards.
    addCondition(column + QStringLiteral(" like ? escape '\\'"), { likeContainsPattern(text) });
}

void SelectionCriteriaBase::addListHolds(const QString &column, const QString &element, bool negate)
{
    // The comma added to the column lets the last element match too: ",10,100" becomes ",10,100,",
    // which "%,100,%" finds, while "%,1,%" finds nothing. Only %1 and %2 are filled in here; the
    // other percent signs are LIKE wildcards.
    addCondition(QStringLiteral("(%1 || ',') %2 '%,' || ? || ',%' ESCAPE '\\'")
                     .arg(column, negate ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE")),
        { likeEscaped(element) });
}

QString likeEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash is escaped as well, or one in the text would act on the character after
        // it. "5%_a" becomes "5\%\_a".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString likeContainsPattern(const QString &text)
{
    return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%');
}
