#include "app/about.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/pictures.h"
#include "core/buildinfo.h"
#include "dialogs/base/modal.h"
#include "platform/restext.h"

namespace kovra {

namespace {
QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setObjectName("AboutDialog");
  setProperty("windowId", windowId);
  setWindowTitle(text(16643));
  setAutoFillBackground(true);
  QPalette pale = palette();
  pale.setColor(QPalette::Window, QColor(235, 235, 235));
  setPalette(pale);

  auto* grid = new QGridLayout(this);
  iProcessText = new QLabel(text(16645) + QString::number(QCoreApplication::applicationPid()));
  iVersionText = new QLabel(QString::fromStdString(BuildInfo::instance().iBuildLevel));
  iVersionText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* picture = new QLabel;
  picture->setProperty("windowId", 15);
  picture->setPixmap(logoPicture());
  picture->setAlignment(Qt::AlignCenter);
  iOkButton = new QPushButton(text(14002));
  iOkButton->setProperty("windowId", okButtonId);
  iOkButton->setMinimumSize(39, 25);
  iOkButton->setDefault(true);
  connect(iOkButton, &QPushButton::clicked, this, [this] { command(okButtonId); });

  auto* buttonArea = new QHBoxLayout;
  buttonArea->addStretch(1);
  buttonArea->addWidget(iOkButton);
  buttonArea->addStretch(1);
  grid->addWidget(iProcessText, 1, 1);
  grid->addWidget(iVersionText, 1, 2);
  grid->addWidget(picture, 3, 1, 1, 2);
  grid->addLayout(buttonArea, 5, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowMinimumHeight(0, 10);
  grid->setRowMinimumHeight(2, 10);
  grid->setRowMinimumHeight(4, 10);
  grid->setRowMinimumHeight(6, 10);
  grid->setColumnMinimumWidth(0, 10);
  grid->setColumnMinimumWidth(3, 10);
  resize(602, 480);
  iOkButton->setFocus();
}

int AboutDialog::run() { return runModal(*this, parentWidget(), 0); }

bool AboutDialog::command(int id) {
  if (id == okButtonId) accept();
  return true;
}

QString AboutDialog::versionText() const { return iVersionText->text(); }
QString AboutDialog::processText() const { return iProcessText->text(); }

}  // namespace kovra
