/*
 * Lets the user compose the TKPROF sort list by ticking boxes. The text in edSort is the working
 * copy: each box's toggled signal goes through boxToggled, which adds or removes that box's key.
 * Opening the dialog replays the caller's text through the same path, so the signals must be
 * connected first. Only saving copies the list to the program's setting; closing leaves the
 * setting as it was.
 */
#include "monitor/trace/tkprofsort.h"

#include "monitor/shell/monitorwindow.h"
#include "monitor/trace/tracelogic.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmTkprofSort::TfmTkprofSort(TfmMonitor& context, const QString& sort, QWidget* parent)
    : ProgramWindow<QDialog>(WindowClose::Hide, parent),
      edSort(new QLineEdit(this)),
      btShrani(new QPushButton(this)),
      btZapri(new QPushButton(this)),
      context_(context)
{
    setObjectName(QStringLiteral("fmTkprofSort"));
    setModal(true);
    edSort->setObjectName(QStringLiteral("edSort"));
    edSort->setReadOnly(true);
    btShrani->setObjectName(QStringLiteral("btShrani"));
    btZapri->setObjectName(QStringLiteral("btZapri"));

    // Parse (the first seven keys), execute (the next eight), fetch (the last seven).
    const QList<tracelogic::SortKey>& keys = tracelogic::sortKeys();
    auto* panels = new QHBoxLayout;
    // End positions, not counts: the panels take keys 0 to 6, 7 to 14 and 15 to 21, so sortKeys
    // must hold at least 22 entries in this order.
    const int ends[] = {7, 15, 22};
    const char* titles[] = {"Parse", "Execute", "Fetch"};
    int first = 0;
    for (int panel = 0; panel < 3; ++panel) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[panel]), this);
        auto* column = new QVBoxLayout(group);
        for (int i = first; i < ends[panel]; ++i) {
            auto* box = new QCheckBox(keys.at(i).caption, group);
            box->setObjectName(QStringLiteral("cb") + keys.at(i).key);
            column->addWidget(box);
            boxes.append(box);
            connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { boxToggled(i, checked); });
        }
        column->addStretch();
        panels->addWidget(group);
        first = ends[panel];
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Sort:"), this));
    buttons->addWidget(edSort, 1);
    buttons->addWidget(btShrani);
    buttons->addWidget(btZapri);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addLayout(buttons);

    connect(btShrani, &QPushButton::clicked, this, &TfmTkprofSort::btShraniClick);
    connect(btZapri, &QPushButton::clicked, this, &QDialog::reject);
    createWindow();
    // Has to follow the connections above, since the ticks fill edSort through boxToggled.
    rebuildFrom(sort);
}

TfmTkprofSort::~TfmTkprofSort() = default;

void TfmTkprofSort::setTexts()
{
    setWindowTitle(QStringLiteral("TKPROF sortirni parametri"));
    btShrani->setText(QStringLiteral("&Shrani"));
    btZapri->setText(QStringLiteral("&Zapri"));
}

void TfmTkprofSort::rebuildFrom(const QString& sort)
{
    for (QCheckBox* box : boxes) {
        // Silenced so that clearing the boxes does not edit the old list key by key; the text is
        // emptied in one go below.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    edSort->clear();
    // Keys enter the list in the order of the text's items, not of the boxes. One item ticks
    // several boxes if several captions contain it, and an item found in no caption drops out.
    for (const QString& item : tracelogic::sortItems(sort.toUpper()))
        for (QCheckBox* box : boxes)
            if (box->text().contains(item))
                box->setChecked(true);
}

void TfmTkprofSort::boxToggled(int index, bool checked)
{
    const QString key = tracelogic::sortKeys().at(index).key;
    const bool listed = tracelogic::sortItems(edSort->text()).contains(key);
    // Toggling is done only when box and list disagree; otherwise a key already listed would be
    // taken out by its own tick.
    if (checked != listed)
        edSort->setText(tracelogic::toggleSortKey(edSort->text(), key));
}

void TfmTkprofSort::btShraniClick()
{
    context_.currTkprofSort = edSort->text();
    accept();
}

void showTkprofSort(TfmMonitor& context, QWidget* parent, const QString& sort)
{
    TfmTkprofSort dialog(context, sort, parent);
    dialog.exec();
}
