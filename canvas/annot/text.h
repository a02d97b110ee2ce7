#pragma once
// Text: an annotation showing one line of free text in the canvas label font. A new one opens a
// one-line entry window over its place (unless made without it); the canvas keeps it only when
// the text is not empty. Saved as a "Text" block; its master is resolved by reference after the
// whole file is read. Owned by a view store; GUI thread only.

#include <string>

#include "canvas/annot/annot.h"
#include "canvas/annot/annotif.h"
#include "core/list.h"

class InFile;

namespace kovra {

// The font of canvas labels and of text annotations.
Font canvasLabelFont();

class Text : public AnnotationBase, public TextPropertiesInterface {
 public:
  static inline const INotificationId textId = "Text::text";
  // Whether a new text asks the user for its text at once (the text tool) or not.
  enum class Entry { ask, none };

  // The text's box goes 11 units above the point (snapped to the grid when asked); with
  // Entry::ask, returns when the entry window has closed.
  Text(const std::string& text, Point p, Canvas& canvas, bool snap, Entry entry = Entry::ask);
  // Reads the next block; its master's reference (also an empty one) is appended to masterRefs.
  // IAccessError naming the file and line when the block is not a Text block.
  Text(InFile& file, Canvas& canvas, List<std::string>& masterRefs);
  ~Text() override;

  // --- part operations of this kind
  PartType partType() const override { return PT_Text; }
  std::string typeCode() const override { return "T"; }
  void showProperties(Point p, bool planMode) override;
  void snapToGrid() override;
  bool beginDragAt(Point p, bool snap) override { return beginDrag(snap); }
  void saveYourself(OutFile& file) override;

  // --- TextPropertiesInterface
  std::string text() const override { return iText.text(); }
  // Redraws and notifies textId only when the text changes.
  Text& setText(const std::string& text) override;
  part* master() const override { return AnnotationBase::master(); }

  // Opens the one-line entry window over the text; returns when it has closed.
  void startEditing();

  Point position() const { return iText.position(); }
  const GText& textGraphic() const { return iText; }

 protected:
  GraphicList& graphics() override { return iTextGraphics; }
  GraphicList& layer() const override;
  const char* className() const override { return "Text"; }
  void markSelected() override;
  void unmarkSelected() override;
  Rect outlineStart() const override;
  void moveGraphic(Point offset) override { iText.translateBy(offset); }

 private:
  void setUp();

  GText iText;
  GraphicList iTextGraphics;
};

}  // namespace kovra
