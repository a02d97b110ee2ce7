#pragma once
// The view preferences shared by every view and the canvas: the defaults of planned devices and
// cables, the icon-label types per device kind and mode, and whether cables show their port
// labels. The canvas loads them from the settings (loadPreferences) and a management-set file may
// replace them. GUI thread only.

#include <string>

#include "model/fwd.h"

namespace kovra {

struct ViewPreferences {
  static inline std::string iMSDefaultDiskType;
  static inline std::string iMSDefaultAdapterType;
  static inline std::string iMSDefaultDrawerType;
  static inline int iMSDrawerPopulateWithDisks = 0;
  static inline std::string iMSDefaultCableType;
  static inline std::string iMSDefaultBoxColor;
  static inline StringColl iAdapterViewPreferencesPlanMode;
  static inline StringColl iDiskViewPreferencesPlanMode;
  static inline StringColl iDrawerViewPreferencesPlanMode;
  static inline StringColl iAdapterViewPreferencesLiveMode;
  static inline StringColl iDiskViewPreferencesLiveMode;
  static inline StringColl iDrawerViewPreferencesLiveMode;
  static inline int iShowPortInfoPlanMode = 0;
  static inline int iShowPortInfoLiveMode = 0;
};

}  // namespace kovra
