#pragma once

#include <QWidget>
#include <vector>

namespace telvano {

// The 3-D frames of the form: a bevel (one lowered edge) and the panel around
// the converter choice (a lowered outer and a raised inner edge). Each edge is
// one pixel; a lowered edge is grey at the top and left and white at the
// bottom and right, a raised one the other way round.
class BevelFrame : public QWidget {
  Q_OBJECT
 public:
  enum class Edge { Lowered, Raised };

  // Edges from the outside in.
  BevelFrame(std::vector<Edge> edges, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Edge> edges_;
};

}  // namespace telvano
