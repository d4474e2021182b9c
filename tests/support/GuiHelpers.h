#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace test {

// Acts on the next modal window of type T as soon as it is shown (polling,
// because the modal loop it runs in blocks the caller).
template <class T>
void whenModal(std::function<void(T*)> act, int timeoutMs = 20000)
{
  auto* timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, waited, timeoutMs] {
    *waited += 20;
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(w);
    } else if (*waited > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(20);
}

// Answers the next message box with the given button; remembers its text.
inline void answerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
  whenModal<QMessageBox>([button, text](QMessageBox* box) {
    if (text)
      *text = box->text();
    box->button(button)->click();
  });
}

// Saves a picture of the widget when VELMORA_SCREENSHOTS names a folder.
inline void screenshot(QWidget* w, const QString& name)
{
  const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
  if (!folder.isEmpty())
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace test
