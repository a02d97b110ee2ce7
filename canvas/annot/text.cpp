#include "canvas/annot/text.h"

#include "canvas/canvas.h"
#include "canvas/gfx/stdcolor.h"
#include "canvas/annot/textedit.h"
#include "canvas/base/viewwins.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/disk/diskfile.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kTextColor = 7;
constexpr int kSelectedBackground = 15;
// The text's box starts this far above the point clicked.
constexpr int kAboveClick = 11;

}  // namespace

Font canvasLabelFont() { return Font{}; }

Text::Text(const std::string& text, Point p, Canvas& canvas, bool snap, Entry entry)
    : AnnotationBase(canvas), iText(text, {p.x, p.y - kAboveClick}) {
  iText.setFont(canvasLabelFont());
  if (snap) snapToGrid();
  setUp();
  if (entry == Entry::ask) startEditing();
}

Text::Text(InFile& file, Canvas& canvas, List<std::string>& masterRefs) : AnnotationBase(canvas) {
  iText.setFont(canvasLabelFont());
  std::unique_ptr<List<std::string>> block = file.readObject();
  if (!isBlockOf(*block, "Text")) {
    throw damagedSetFile(file.fileName(), file.lineNumber(),
                         formatText(29650, {"Text", readString(*block, "object_type:")}));
  }
  masterRefs.append(readString(*block, "iMaster:"));
  setRefId(readString(*block, "Ref_Id:"));
  iText.setText(unescapeFreeText(readString(*block, "iText:")));
  // Negative coordinates were written signed and come back as the same 32-bit values.
  iText.moveTo({static_cast<int>(readUnsigned(*block, "iText.position().coord1():")),
                static_cast<int>(readUnsigned(*block, "iText.position().coord2():"))});
  setUp();
}

Text::~Text() { leaveCanvas(); }

void Text::setUp() {
  GraphicBundle bundle;
  bundle.penColor = standardColor(kTextColor);
  bundle.backColor = canvas().backgroundColor();
  bundle.opaqueBackground = true;
  iText.setBundle(bundle);
  iTextGraphics.addAsLast(iText);
  enableNotification();
}

GraphicList& Text::layer() const { return canvas().textGraphic(); }

void Text::saveYourself(OutFile& file) {
  openBlock(file, "Text", refId());
  file.line("iMaster: ", refIdOrNone(master()));
  // Escaped, so that no text can end its line or the block.
  file.line("iText: ", escapeFreeText(iText.text()));
  file.line("iText.position().coord1(): ", iText.position().x);
  file.line("iText.position().coord2(): ", iText.position().y);
  closeBlock(file);
}

Text& Text::setText(const std::string& text) {
  if (text == iText.text()) return *this;
  const Rect before = area();
  iText.setText(text);
  invalidate(before.grownBy(1).unionWith(area().grownBy(1)));
  notifyObservers(textId);
  return *this;
}

void Text::markSelected() {
  GraphicBundle bundle = iText.bundle();
  bundle.backColor = standardColor(kSelectedBackground);
  iText.setBundle(bundle);
}

void Text::unmarkSelected() {
  GraphicBundle bundle = iText.bundle();
  bundle.backColor = canvas().backgroundColor();
  iText.setBundle(bundle);
}

Rect Text::outlineStart() const { return iText.boundingRect(canvas().graphicContext()); }

void Text::snapToGrid() {
  const Point p = iText.position();
  iText.moveTo({snapCoordinate(p.x), snapCoordinate(p.y)});
  invalidate(iText.boundingRect(canvas().graphicContext()).grownBy(kGridStep));
}

void Text::startEditing() { TextAnnotationWindow::run(*this, canvas()); }

void Text::showProperties(Point, bool) {
  const QPoint near = besidePart(canvas(), boundingRect());
  viewWindows().showTextProperties(*this, canvas().viewPort().window(), near, 0);
}

}  // namespace kovra
