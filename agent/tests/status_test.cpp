#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "agent/llstatus.h"
#include "platform/trace.h"

using namespace kovra;

TEST(StatusText, EveryCodeHasItsText) {
  const std::pair<int, const char*> cases[] = {
      {-2, " UNKNOWN ERROR CODE "},
      {-1, " UNKNOWN ERROR CODE "},
      {0, " LL - SUCCESS "},
      {1, " LL - Illegal "},
      {2, " LL - Not Primary "},
      {3, " LL - Unsupported "},
      {4, " LL - Hardware Error "},
      {5, " LL - Program Error"},
      {6, " LL - System Error "},
      {7, " LL - No memory "},
      {8, " LL - No such device "},
      {9, " LL - ND Start Error"},
      {10, " LL - QDB Error"},
      {11, " UNKNOWN ERROR CODE "},
      {12, " LL - ENDSTOP "},
      {13, " Unknown Host Name "},
      {14, " Portmapper Failed Inn Its Call "},
      {15, " Remote Program Is Not Registered "},
      {16, " Unspecified Error "},
      {17, " Unknown Protocol "},
      {18, " UNKNOWN ERROR CODE "},
      {49, " UNKNOWN ERROR CODE "},
      {50, " RPC - Could not communicate with the host "},
      {51, " RPC - Resources exhausted "},
      {52, " RPC - Could not create results object "},
      {53, " RPC - No results returned by RPC"},
      {54, " RPC - Call cancelled "},
      {55, " UNKNOWN ERROR CODE "},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(llStatusText(code), text) << code;
}

TEST(StatusText, HandleCreationErrorsHaveATableOfTheirOwn) {
  // The library's creation codes overlap the agent's statuses; they must not read as agent texts.
  EXPECT_EQ(rpcCreateStatusText(12), " System Error On The Workstation ");
  EXPECT_EQ(rpcCreateStatusText(5), " Timed Out ");
  EXPECT_EQ(rpcCreateStatusText(13), " Unknown Host Name ");
  EXPECT_EQ(rpcCreateStatusText(14), " Portmapper Failed Inn Its Call ");
  EXPECT_EQ(rpcCreateStatusText(15), " Remote Program Is Not Registered ");
  EXPECT_EQ(rpcCreateStatusText(16), " Unspecified Error ");
  EXPECT_EQ(rpcCreateStatusText(17), " Unknown Protocol ");
  EXPECT_EQ(rpcCreateStatusText(26), " Could Not Connect To The Host ");
  EXPECT_EQ(rpcCreateStatusText(99), " Unknown Connection Error ");
  EXPECT_EQ(rpcCreateStatusText(-1), " Unknown Connection Error ");
}

TEST(CreateErrorText, TheFirstWordFoundDecides) {
  const std::pair<const char*, const char*> cases[] = {
      {"RPC: Unknown host", "Could not communicate with the host or Invalid host name"},
      {"portmapper and host", "Could not communicate with the host or Invalid host name"},
      {"RPC: Port mapper failure - portmapper down", "Portmapper failed on the host"},
      {"RPC: Remote program not registered",
       "The storage network agents are not active for the host"},
      {"RPC: Remote system error - Connection refused",
       "The storage network agents are not active for the host"},
      {"RPC: Unspecified Error", "Unspecified error"},
      {"RPC: Unknown PROTOCOL", "Unknown protocol"},
  };
  for (const auto& [library, message] : cases)
    EXPECT_EQ(createErrorTextFor(library), message) << library;
}

TEST(CreateErrorText, AnUnknownTextIsLoweredAndTraced) {
  ITrace::Capture capture;
  EXPECT_EQ(createErrorTextFor("RPC: Timed Out"), "rpc: timed out");
  EXPECT_TRUE(capture.contains(" Non NLS supported text from rpc call"));
}
