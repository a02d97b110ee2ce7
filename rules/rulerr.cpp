#include "rules/rulerr.h"

#include "platform/restext.h"

namespace kovra {

IException rulesFileError() { return IException(resourceText(kRulesFileErrorText), 0); }

void throwRulesFileError() { throw rulesFileError(); }

bool isRulesFileError(const IException& e) { return e.text() == resourceText(kRulesFileErrorText); }

}  // namespace kovra
