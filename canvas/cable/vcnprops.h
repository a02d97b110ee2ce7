#pragma once
// What a cable view answers to the cable window (and to a selection of cables): the connection
// properties interface over the model cable and the two end views, the cable's name and notes
// (the view's own, saved with it), and the view's properties command. validTypes, state, type
// and typeDescription answer blank when the model cannot give the value; setType, startText and
// endText pass the model's failure on. GUI thread.

#include <memory>
#include <string>

#include "canvas/select/propif.h"
#include "canvas/cable/vconnect.h"

namespace kovra {

class Canvas;

class VConnectionProps : public VConnection, public VConnectionPropertiesInterface {
 public:
  // Opens the cable window beside the cable's left end.
  void showProperties(Point p, bool planMode) override;

  StringColl validTypes() override;
  std::string state() override;
  std::string type() override;
  VConnectionPropertiesInterface& setType(const std::string& type) override;
  std::string typeDescription(const std::string& type) override;
  std::string name() override { return iTexts ? iTexts->name : std::string(); }
  VConnectionPropertiesInterface& setName(const std::string& text) override;
  std::string notes() override { return iTexts ? iTexts->notes : std::string(); }
  VConnectionPropertiesInterface& setNotes(const std::string& text) override;
  // "<unique id of the end's device> : <port label of the end's port>".
  std::string startText() override;
  std::string endText() override;

  // What the cable view gives: its canvas and its end views.
  virtual Canvas& canvas() const = 0;
  virtual part* start() const = 0;
  virtual part* end() const = 0;

 private:
  struct Texts {
    std::string name;
    std::string notes;
  };

  std::string endTextOf(part* end) const;
  // Made when the name or the notes first get a text: most cables have neither.
  Texts& texts();

  std::unique_ptr<Texts> iTexts;
};

}  // namespace kovra
