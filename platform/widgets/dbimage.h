#pragma once

#include "platform/widgets/fieldlink.h"

#include <QImage>
#include <QScrollArea>

class QLabel;

namespace widgets {

// A picture kept in a binary field (BLOB, LONG RAW, RAW) of the current record. The field's bytes are shown
// as an image at its own size, centred, with scroll bars when it is larger than the control; bytes that are
// no picture the image library can read show as an empty control. Loading a picture writes its bytes, as
// they are, into the field.
class TDBImage : public QScrollArea {
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setDataField(name); }
    QString dataField() const { return m_link.dataField(); }

    // The picture shown; null when there is no field, the field is NULL or its bytes are no picture.
    QImage picture() const { return m_picture; }
    // Whether the record's field may be changed (an active, writable data set).
    bool canModify() const { return m_link.canModify(); }
    // Writes the bytes of a picture into the field, putting the data set into edit state first when the
    // data source allows it. False, with the field untouched, when the bytes are no picture or the record
    // cannot be changed.
    bool loadPicture(const QByteArray& bytes);

private:
    void showField();

    FieldLink m_link;
    QLabel* m_label;
    QImage m_picture;
};

} // namespace widgets
