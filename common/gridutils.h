#pragma once

#include <QFont>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStyle>

#include <functional>

class QPainter;
class TThemedDBGrid;

// Routines for data grids: text widths, fitting the columns to their contents, and the "null" marker.

// Width in pixels of a text written in a font.
int GetTextWidth(const QFont& font, const QString& text);

// Fits every visible column of the grid to its title (titleFlag > 0: the field name's width in the title
// font plus 6; otherwise titleFlag itself is the least width) and to the texts of the first 100 records
// ("null" for NULL) plus 6, each cut to capPercent of the grid's width when capPercent > 0. The current
// record stays current and on the same screen row. Does nothing without an open data set. When fewer than
// 100 records are fetched and more are on the server, they are fetched in the background on a thread-safe
// session (the grid shows the busy cursor; the columns are sized when they arrive, or not at all when the
// data set was closed or reopened meanwhile). A failed fetch is shown in a message box as
// "NAPAKA AdjustGridColumns: <class>: <message>"; the grid stays usable.
void AdjustGridColumns(TThemedDBGrid* grid, int titleFlag, int capPercent);

// The box that shows AdjustGridColumns' errors; replaceable (tests capture the text). Empty: the message box.
using GridMessageBox = std::function<void(const QString& text)>;
void SetGridMessageBox(GridMessageBox show);

// For a grid's drawColumnCell signal: writes "null" in silver into a cell whose value is NULL, placed by
// the column's alignment. Does nothing for other senders or values.
void DrawNullCell(QObject* sender, QPainter* painter, const QRect& rect, const QModelIndex& index,
                  QStyle::State state);

// Where DrawNullCell starts the text: vertically centred; left + 2, right - width - 3, or centred.
QPoint NullTextOrigin(const QRect& rect, const QSize& text, Qt::Alignment alignment);
