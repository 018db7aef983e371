#include "sqleditor/core/worksheet/wshelppage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* hintsText = R"(<h3>Optimizer hints</h3>
<p>A hint is a comment right after the first word of the statement: <tt>select /*+ HINT(arguments) */ ...</tt>.
A hint with a mistake in it is ignored without a message. Name a table by its alias when it has one.</p>
<p><b>FULL(table)</b> &ndash; read the whole table instead of going through an index.<br>
<tt>select /*+ FULL(e) */ ename from emp e where deptno = 10</tt></p>
<p><b>INDEX(table index ...)</b> &ndash; go through the index named (or the cheapest of those named).<br>
<tt>select /*+ INDEX(e emp_deptno_i) */ ename from emp e where deptno = 10</tt></p>
<p><b>INDEX_ASC(table index)</b> &ndash; an index range scan in ascending order of the key.<br>
<tt>select /*+ INDEX_ASC(e emp_hiredate_i) */ * from emp e where hiredate &gt; sysdate - 30</tt></p>
<p><b>INDEX_COMBINE(table index ...)</b> &ndash; combine bitmap indexes (or b-tree indexes turned into bitmaps).<br>
<tt>select /*+ INDEX_COMBINE(e emp_job_bi emp_deptno_bi) */ * from emp e where job = 'CLERK' or deptno = 10</tt></p>
<p><b>INDEX_DESC(table index)</b> &ndash; an index range scan in descending order; handy for the newest rows.<br>
<tt>select /*+ INDEX_DESC(e emp_hiredate_i) */ * from emp e where hiredate &lt; sysdate and rownum = 1</tt></p>
<p><b>INDEX_FFS(table index)</b> &ndash; a fast full scan of the index instead of the table, when the index holds
every column needed.<br>
<tt>select /*+ INDEX_FFS(e emp_deptno_i) */ count(deptno) from emp e</tt></p>
<p><b>ORDERED</b> &ndash; join the tables in the order of the FROM clause.<br>
<tt>select /*+ ORDERED */ d.dname, e.ename from dept d, emp e where e.deptno = d.deptno</tt></p>
<p><b>CACHE(table)</b> &ndash; keep the blocks read by a full scan at the most recently used end of the buffer
cache; for small tables read often.<br>
<tt>select /*+ FULL(c) CACHE(c) */ * from codes c</tt></p>
<p><b>NOCACHE(table)</b> &ndash; put the blocks of a full scan at the least recently used end, so a large scan
does not push other data out of the cache.<br>
<tt>select /*+ FULL(h) NOCACHE(h) */ count(*) from history h</tt></p>)";

const char* selectText = R"(<h3>SELECT examples</h3>
<p><b>Hierarchical queries</b> &ndash; START WITH gives the first rows, CONNECT BY PRIOR links a row to its
parent, LEVEL is the depth (1 for the first rows).<br>
<tt>select lpad(' ', 2 * (level - 1)) || ename name, empno, mgr, level<br>
&nbsp;&nbsp;from emp<br>
&nbsp;start with mgr is null<br>
connect by prior empno = mgr</tt><br>
Only the part under one employee: <tt>start with empno = 7566</tt>; up the tree instead of down:
<tt>connect by empno = prior mgr</tt>.</p>
<p><b>HAVING</b> &ndash; a condition on groups, after GROUP BY; WHERE filters rows before they are grouped.<br>
<tt>select deptno, count(*), avg(sal)<br>
&nbsp;&nbsp;from emp<br>
&nbsp;where job &lt;&gt; 'PRESIDENT'<br>
&nbsp;group by deptno<br>
having count(*) &gt; 3</tt></p>
<p><b>Cartesian products</b> &ndash; two tables in the FROM clause without a join condition give every row of
one with every row of the other (rows of the first times rows of the second). Check that every table of
the FROM clause is joined to another one; the plan shows MERGE JOIN CARTESIAN when one is not.</p>
<p><b>Outer joins</b> &ndash; keep the rows of one table that have no partner in the other; the columns of the
missing partner are NULL.<br>
<tt>select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno(+)</tt><br>
The same in the standard form: <tt>select d.dname, e.ename from dept d left outer join emp e on e.deptno = d.deptno</tt><br>
A condition on the outer table must carry (+) too, or be in the ON clause, otherwise the lost rows are
filtered out again: <tt>... and e.job(+) = 'CLERK'</tt>.</p>)";

QTextEdit* helpText(QWidget* parent, const char* name, const char* html)
{
    auto* text = new QTextEdit(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setHtml(QString::fromUtf8(html));
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    return text;
}

} // namespace

TWsHelpPage::TWsHelpPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabHelp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    shHelpHint = new QToolButton(this);
    shHelpHint->setObjectName(QStringLiteral("shHelpHint"));
    shHelpHint->setText(QStringLiteral("SQL optimization hints"));
    spSelExp = new QToolButton(this);
    spSelExp->setObjectName(QStringLiteral("spSelExp"));
    spSelExp->setText(QStringLiteral("Select Examples"));
    buttons->addWidget(shHelpHint);
    buttons->addWidget(spSelExp);
    buttons->addStretch();
    layout->addLayout(buttons);

    pcHelp = new QTabWidget(this);
    pcHelp->setObjectName(QStringLiteral("pcHelp"));
    pcHelp->tabBar()->hide();
    TabHelpHints = new QWidget(pcHelp);
    TabHelpHints->setObjectName(QStringLiteral("TabHelpHints"));
    meHelpHints = helpText(TabHelpHints, "meHelpHints", hintsText);
    tabHelpSelect = new QWidget(pcHelp);
    tabHelpSelect->setObjectName(QStringLiteral("tabHelpSelect"));
    meHelpSelect = helpText(tabHelpSelect, "meHelpSelect", selectText);
    meHelpSelect->setReadOnly(true);
    pcHelp->addTab(TabHelpHints, QStringLiteral("TabHelpHints"));
    pcHelp->addTab(tabHelpSelect, QStringLiteral("tabHelpSelect"));
    layout->addWidget(pcHelp, 1);

    connect(shHelpHint, &QToolButton::clicked, this, &TWsHelpPage::shHelpHintClick);
    connect(spSelExp, &QToolButton::clicked, this, &TWsHelpPage::spSelExpClick);
}

void TWsHelpPage::shHelpHintClick()
{
    pcHelp->setCurrentWidget(TabHelpHints);
}

void TWsHelpPage::spSelExpClick()
{
    pcHelp->setCurrentWidget(tabHelpSelect);
}
