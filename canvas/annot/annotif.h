#pragma once
// What the annotation property windows edit: the text of a text annotation or the colour name of
// a box annotation, through one interface whether one annotation is edited or a selection of
// them (the group proxies). A colour travels as one of the standard colour names; in a group the
// empty text stands for a value the members do not share. GUI thread only.

#include <string>
#include <vector>

#include "platform/notifier.h"

namespace kovra {

class part;

class TextPropertiesInterface : public INotifier {
 public:
  virtual std::string text() const = 0;
  virtual TextPropertiesInterface& setText(const std::string& text) = 0;
  virtual part* master() const = 0;
};

class BoxPropertiesInterface : public INotifier {
 public:
  virtual BoxPropertiesInterface& setColor(std::string name) = 0;
  virtual std::string color() const = 0;
  virtual part* master() const = 0;
};

// Several text annotations edited as one. It reports what the members had when it was built and
// never notifies; the members belong to the canvas and outlive the group.
class TextGroup : public TextPropertiesInterface {
 public:
  explicit TextGroup(const std::vector<TextPropertiesInterface*>& members);
  std::string text() const override;
  // Every member takes the text, unless the members differed and the text is empty.
  TextGroup& setText(const std::string& text) override;
  part* master() const override { return iCommonMaster; }

 private:
  std::vector<TextPropertiesInterface*> iMembers;
  std::string iCommonText;
  bool iMixed = false;
  part* iCommonMaster = nullptr;
};

// Several box annotations edited as one, by the same rules as TextGroup.
class BoxGroup : public BoxPropertiesInterface {
 public:
  explicit BoxGroup(const std::vector<BoxPropertiesInterface*>& members);
  BoxGroup& setColor(std::string name) override;
  std::string color() const override;
  part* master() const override { return iCommonMaster; }

 private:
  std::vector<BoxPropertiesInterface*> iMembers;
  std::string iCommonColor;
  bool iMixed = false;
  part* iCommonMaster = nullptr;
};

}  // namespace kovra
