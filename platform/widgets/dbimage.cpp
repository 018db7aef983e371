#include "platform/widgets/dbimage.h"

#include <QLabel>
#include <QPixmap>

namespace widgets {

TDBImage::TDBImage(QWidget* parent) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    setWidget(m_label);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    connect(&m_link, &FieldLink::refresh, this, &TDBImage::showField);
    showField();
}

void TDBImage::showField()
{
    const oracle::Field* field = m_link.field();
    m_picture = field && !field->isNull() ? QImage::fromData(field->asBytes()) : QImage();
    m_label->setPixmap(m_picture.isNull() ? QPixmap() : QPixmap::fromImage(m_picture));
}

bool TDBImage::loadPicture(const QByteArray& bytes)
{
    if (QImage::fromData(bytes).isNull() || !m_link.edit())
        return false;
    oracle::Field* field = m_link.field();
    if (!field)
        return false;
    field->setAsBytes(bytes);
    return true;
}

} // namespace widgets
