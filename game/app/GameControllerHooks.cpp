// The controller's hooks for a host that drives the game from outside: pause and resume,
// a resized drawing area, injected input, text prompts and logins, the audio pause and the
// reservation of a saved-file name. Nothing in the game calls them on this system.
#include "engine/audio/AudioDriver.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"

using namespace quarl;

namespace game {

namespace {

// Hands the event to target with mode 1 and releases the caller's reference.
void sendTo(IEventHandler* target, IEvent* event) {
  // The event is dropped even when target is null, so a new event passed in never outlives this
  // call; callers must not touch it afterwards.
  if (target) target->sendEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// Only the driver type changes: the device's current creation parameters are copied, edited and
// handed back whole, so every other setting stays as it was.
void applyDriverType(CQuarlDeviceWin32* device, u32 type) {
  SQuarlCreationParameters parameters = device->getCreationParameters();
  parameters.driverType = type;
  device->setParameters(parameters);
}

}  // namespace

void GGameController::onPause() {
  CLogger::getInstance()->log("onPause", ELL_INFORMATION);
  // The level scene manager is told to close before the device is checked, so it runs even when
  // there is no device.
  sendTo(levelSceneManager, new CEventSystemFlowClose());
  if (!device) return;
  // Profiles are saved while the device still has its current driver, before the switch to driver
  // type 0 below.
  if (content::CProfileManager* profiles = device->getProfileManager()) profiles->saveUserProfiles();
  applyDriverType(device, 0);
}

// Driver type 0 set by onPause is replaced by gameDriverType. Garbage is collected even when there
// is no device.
void GGameController::OnResume() {
  if (device) applyDriverType(device, gameDriverType);
  collectGarbage();
}

// The video driver learns the new size first, e.g. 1280 and 720 become dimension2d(1280, 720), and
// fitViewport then runs whether or not a device or driver exists.
void GGameController::onResize(u32 width, u32 height) {
  if (device)
    if (IDeviceVideoDriver* driver = device->getDeviceVideoDriver()) driver->onResize(dimension2d<u32>(width, height));
  fitViewport();
}

// The three trailing flags are all false, so an injected key carries none of them.
void GGameController::injectKeyDown(u32 keyCode, wchar character) {
  sendTo(device, new CEventKeyInputDown(character, keyCode, false, false, false));
}

void GGameController::injectKeyUp(u32 keyCode, wchar character) {
  sendTo(device, new CEventKeyInputUp(character, keyCode, false, false, false));
}

// The cursor is moved to the point before the event is sent, so the cursor position and the
// event's coordinates agree while it is handled.
void GGameController::injectMouseDown(s32 x, s32 y) {
  if (device && device->getCursorControl()) device->getCursorControl()->setPosition(vector2di(x, y));
  sendTo(device, new CEventMouseInputLMouseDown(x, y));
}

void GGameController::injectMouseMove(s32 x, s32 y) {
  if (device && device->getCursorControl()) device->getCursorControl()->setPosition(vector2di(x, y));
  sendTo(device, new CEventMouseInputMove(x, y));
}

void GGameController::injectMouseUp(s32 x, s32 y) {
  if (device && device->getCursorControl()) device->getCursorControl()->setPosition(vector2di(x, y));
  sendTo(device, new CEventMouseInputLMouseUp(x, y));
  // A release is followed by a move to (-1000, -1000), far left of and above the drawing area, so
  // no scene keeps seeing the pointer where it was lifted.
  injectMouseMove(-1000, -1000);
}

// Text and login results go to sceneManager, not to the device as injected input does.
void GGameController::postTextEdited(const stringw& text) { sendTo(sceneManager, new GEventTextEdited(text)); }
void GGameController::postFBLogin(bool loggedIn) { sendTo(sceneManager, new GEventFBLogin(loggedIn)); }
void GGameController::postTWLogin(bool loggedIn) { sendTo(sceneManager, new GEventTWLogin(loggedIn)); }

void GGameController::setAudioPaused(bool paused) {
  // Audio is active exactly when not paused; with no device or no audio driver nothing happens.
  if (IAudioDriver* audio = device ? device->getAudioDriver() : nullptr) audio->setActive(!paused);
}

// A name is chosen only while the profile's "SavedFileName" is empty: a unique name starting from
// "s" in the user data folder, reserved by creating the file through an XML writer that is dropped
// at once. Only when that file could be made is the name stored and the profile saved.
stringc GGameController::reserveSaveFileName(content::CProfile* profile) {
  if (!profile) return stringc();
  io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
  if (files && profile->getString("SavedFileName").empty()) {
    const stringw folder = files->getUserDataFolder();
    const stringw name = files->createUniqueFileName(folder, stringw(u"s"));
    if (io::IXMLWriter* writer = files->createXMLWriter(folder + u"/" + name)) {
      writer->drop();
      profile->setString("SavedFileName", stringc(name));
      profile->save();
    }
  }
  // Whatever the profile now holds, which stays empty if there was no file system or the file
  // could not be made.
  return profile->getString("SavedFileName");
}

// Every social login query and action on this system reports false without doing anything.
bool GGameController::isFBLoggedIn() { return false; }
bool GGameController::isTWLoggedIn() { return false; }
bool GGameController::loginFB() { return false; }
bool GGameController::loginTW() { return false; }
bool GGameController::logoutFB() { return false; }
bool GGameController::logoutTW() { return false; }
bool GGameController::postToFB(const stringw&) { return false; }
bool GGameController::postToTW(const stringw&) { return false; }

}  // namespace game
