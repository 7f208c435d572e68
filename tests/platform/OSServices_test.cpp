// OS services: which addresses may be handed to the browser (refusals never start anything),
// and the answers that hold on any machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/OSServices.h"

namespace quarl {
namespace {

// Records the addresses that would have been opened instead of opening them.
class AddressRecordingOSServices : public COSServices {
public:
  std::vector<std::string> started;

protected:
  bool startOpener(const char* url) override {
    started.push_back(url);
    return true;
  }
};

TEST(OSServicesTest, OnlyPlainHttpAndHttpsAddressesReachTheOpener) {
  const char* const refused[] = {
      "",
      "www.example.com",
      "file:///etc/passwd",
      "ftp://example.com/",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      " http://example.com",
      "-http://example.com",
      "--help",
      "http://",
      "https:///path",
      "http://exa mple.com",
      "http://example.com/a\tb",
      "http://example.com/\nrm",
      "http://example.com/$(reboot)\x7F",
      "https://ex\xC3\xA4mple.com/",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    AddressRecordingOSServices services;
    EXPECT_FALSE(services.openURL(url));
    EXPECT_TRUE(services.started.empty());
  }

  // A NUL would cut the address the system sees short of the one that was checked.
  AddressRecordingOSServices services;
  stringc withNul;
  withNul.assign("http://example.com\0.evil", 24);
  EXPECT_FALSE(services.openURL(withNul));
  EXPECT_TRUE(services.started.empty());

  const char* const accepted[] = {
      "http://example.com",
      "HTTPS://example.com/path?query=1&b=%20#top",
      "https://example.com:8443/a;b",
  };
  for (const char* url : accepted) {
    SCOPED_TRACE(url);
    AddressRecordingOSServices services;
    EXPECT_TRUE(services.openURL(url));
    EXPECT_EQ(services.started, std::vector<std::string>{url});
  }
}

TEST(OSServicesTest, MemoryIsAlwaysAnsweredAndNullOutputsAreAllowed) {
  COSServices services;
  EXPECT_TRUE(services.getSystemMemory(nullptr, nullptr));
  u32 total = 0;
  u32 available = 0;
  EXPECT_TRUE(services.getSystemMemory(&total, &available));
  EXPECT_GT(total, 0u);
  EXPECT_LE(available, total);
  u32 mhz = 12345;
  if (services.getProcessorSpeedMHz(&mhz)) {
    EXPECT_GT(mhz, 0u);
  }
  EXPECT_EQ(services.getProcessorSpeedMHz(nullptr), services.getProcessorSpeedMHz(&mhz));
}

TEST(OSServicesTest, TheVersionNamesTheKernel) {
  COSServices services;
  const stringw version = services.getOperatingSystemVersion();
  EXPECT_TRUE(version.equalsn(stringw(u"Linux "), 6));
}

}  // namespace
}  // namespace quarl
