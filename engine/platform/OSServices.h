// Facts about and services of the operating system (version text, clipboard, processor clock,
// memory, opening web addresses); the platform device makes one first thing and owns it for
// its whole life.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

// The bodies here are what every operation gives when the system cannot answer (an empty
// text, false or nothing), so a fake needs to give only what it is asked for. None logs.
class IOSServices : public virtual IReferenceCounted {
public:
  ~IOSServices() override {}

  // Empty when the version cannot be read.
  virtual stringw getOperatingSystemVersion() const { return stringw(); }
  // An empty text, or a clipboard that cannot be reached, does nothing.
  virtual void copyToClipboard(const stringw& text) { (void)text; }
  // Empty when the clipboard holds no text.
  virtual stringw getTextFromClipboard() const { return stringw(); }
  // mhz may be null.
  virtual bool getProcessorSpeedMHz(u32* mhz) const {
    (void)mhz;
    return false;
  }
  // In KiB; either may be null.
  virtual bool getSystemMemory(u32* totalKiB, u32* availableKiB) const {
    (void)totalKiB;
    (void)availableKiB;
    return false;
  }
  // Only http and https addresses, handed to the user's browser without a shell. True says
  // the opener started, nothing about the browser.
  virtual bool openURL(const stringc& url) {
    (void)url;
    return false;
  }
};

class COSServices : public IOSServices {
public:
  COSServices() {}
  ~COSServices() override {}

  COSServices(const COSServices&) = delete;
  COSServices& operator=(const COSServices&) = delete;

  // The kernel's name, release, build and machine.
  stringw getOperatingSystemVersion() const override;
  void copyToClipboard(const stringw& text) override;
  stringw getTextFromClipboard() const override;
  bool getProcessorSpeedMHz(u32* mhz) const override;
  // Always true; 0 for what the system does not tell.
  bool getSystemMemory(u32* totalKiB, u32* availableKiB) const override;
  // Refused addresses never reach startOpener.
  bool openURL(const stringc& url) override;

protected:
  // Starts the desktop's opener for an address already accepted. Tests replace it.
  virtual bool startOpener(const char* url);
};

}  // namespace quarl
