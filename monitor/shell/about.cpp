#include "monitor/shell/about.h"


#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The middle picture, drawn to fill its panel: a database drum beside a line of sampled values.
class Picture : public QWidget {
public:
    Picture() { setObjectName("paPicture"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(0, 0, 96));
        sky.setColorAt(1, QColor(64, 128, 208));
        painter.fillRect(rect(), sky);

        const qreal w = width();
        const qreal h = height();
        const QRectF drum(w * 0.08, h * 0.2, w * 0.25, h * 0.6);
        const qreal lid = drum.height() * 0.2;
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(192, 192, 192));
        painter.drawRect(QRectF(drum.left(), drum.top() + lid / 2, drum.width(), drum.height() - lid));
        painter.drawEllipse(QRectF(drum.left(), drum.bottom() - lid, drum.width(), lid));
        painter.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), lid));

        const qreal values[] = {0.7, 0.45, 0.55, 0.25, 0.4, 0.15, 0.3};
        QPolygonF line;
        const qreal left = w * 0.42;
        const qreal step = (w * 0.92 - left) / (std::size(values) - 1);
        for (std::size_t i = 0; i < std::size(values); ++i)
            line << QPointF(left + i * step, h * values[i]);
        painter.setPen(QPen(Qt::yellow, 3));
        painter.drawPolyline(line);
    }
};

} // namespace

TfmAbout::TfmAbout(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName("fmAbout");

    auto* client = new QWidget;
    laTitle = new QLabel;
    laTitle->setObjectName("laTitle");
    QFont titleFont = laTitle->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    laTitle->setFont(titleFont);
    QPalette titlePalette = laTitle->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(Qt::blue));
    laTitle->setPalette(titlePalette);
    laTitle->setAlignment(Qt::AlignCenter);
    laMaker = new QLabel;
    laMaker->setObjectName("laMaker");
    laMaker->setAlignment(Qt::AlignCenter);

    paPicture = new Picture;

    Button1 = new QPushButton;
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, &TfmAbout::Button1Click);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(client);
    layout->addWidget(laTitle);
    layout->addWidget(laMaker);
    layout->addWidget(paPicture, 1);
    layout->addLayout(bottom);
    client->setFixedSize(330, 260);
    setWidget(client);
    createWindow();
    showCentred();
}

void TfmAbout::setTexts()
{
    setWindowTitle("About");
    laTitle->setText("SQL ADMINISTRATOR/MONITOR ");
    laMaker->setText("KvoTarvelo, Slovenija");
    Button1->setText("&Zapri");
}

void TfmAbout::Button1Click()
{
    close();
}
