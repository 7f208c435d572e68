// Key-frame animation: the clock over the key frames, the values written at each point of it,
// and the animator's XML form.
#include "engine/scene/KeyFrameAnimator.h"

#include <cmath>

#include "engine/core/Easing.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Random.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/XmlElementNames_internal.h"

namespace quarl::scene {

namespace {

constexpr u32 kDefaultPeriod = 20;

const stringw& keyFrameElement() {
  static const stringw name(u"KeyFrame");
  return name;
}

// "Value0", "Value1", ...: the attribute that holds template property k in a key frame.
stringw valueAttribute(u32 k) {
  stringw name(u"Value");
  name += k;
  return name;
}

// Makes the template's value at index a copy of source. Plain kinds are copied into the value
// already there, since this runs each time a key frame is reached and should not allocate:
// interpolating a value towards itself at t = 1 copies it exactly (for finite numbers). Other
// kinds, or a value of another kind in the slot, get a clone.
void copyIntoTemplate(CPropertyCollection& collection, u32 index, const PropertyHolder& source) {
  const PropertyHolder slot = collection.getAt(index);
  const s32 kind = source->getTypeId();
  if (!slot.isNull() && slot.get() != source.get() && slot->getTypeId() == kind && kind >= EPDT_INT &&
      kind <= EPDT_STRINGW_ARRAY) {
    source->interpolateLinear(*source.get(), *slot.get(), 1.0f);
    return;
  }
  collection.setPropertyAt(index, source.clone());
}

// Interpolation reads `to` and `out` as the class of `from`: a value of another kind (only
// possible in key frames made in code) must never reach it.
bool sameKinds(const PropertyHolder& a, const PropertyHolder& b, const PropertyHolder& c) {
  const s32 kind = a->getTypeId();
  return b->getTypeId() == kind && c->getTypeId() == kind;
}

// Whole milliseconds toward zero, saturating: the segment time of a long stall may not fit.
s32 wholeMilliseconds(f32 ms) {
  if (ms != ms) return 0;
  if (ms >= 2147483647.0f) return 0x7FFFFFFF;
  if (ms <= -2147483648.0f) return static_cast<s32>(0x80000000u);
  return static_cast<s32>(ms);
}

}  // namespace

CKeyFrameAnimator::CKeyFrameAnimator()
    : currentKeyFrame(0), segmentTime(0.0f), propertyTemplate(nullptr), TimeShift(0), speed(1.0f) {
  interval = kDefaultPeriod;
}

CKeyFrameAnimator::~CKeyFrameAnimator() { dropAndNull(propertyTemplate); }

const stringw& CKeyFrameAnimator::getTypeName() const {
  static const stringw name(u"KeyFrame");
  return name;
}

const stringw& CKeyFrameAnimator::getClassName() const { return getTypeName(); }

void CKeyFrameAnimator::setTarget(CBaseNode* node) {
  target = node;
  if (target && propertyTemplate) {
    rebuildIndexMap();
    currentKeyFrame = 0;
    segmentTime = 0.0f;
  }
}

void CKeyFrameAnimator::rebuildIndexMap() {
  indexMap.clear();
  if (!target || !propertyTemplate) return;
  const IObjectWithProperties* object = target;
  for (u32 i = 0; i < propertyTemplate->getCount(); ++i)
    indexMap.push_back(object->findPropertyIndex(propertyTemplate->getNameAt(i)));
}

u32 CKeyFrameAnimator::sumOfTimes() const {
  u32 sum = 0;
  for (const SKeyFrame& keyFrame : keyFrames) sum += keyFrame.t;
  return sum;
}

f32 CKeyFrameAnimator::getElapsedTime() const {
  f32 elapsed = segmentTime;
  for (u32 k = 0; k <= currentKeyFrame && k < keyFrames.size(); ++k) elapsed += static_cast<f32>(keyFrames[k].t);
  return elapsed;
}

s32 CKeyFrameAnimator::getDuration() const { return static_cast<s32>(sumOfTimes()); }

bool CKeyFrameAnimator::advanceClock() {
  const u32 count = keyFrames.size();
  bool jumpedBack = false;
  // Loops whose key frames take no time (all t 0, or t too small to change a large segment
  // time) would jump back forever. The walk is a function of the key frame and the segment
  // time, so once more jumps back than there are key frames have gone by without the time
  // shrinking, one jump target has repeated with the same time and the walk is cycling.
  f32 timeAtProgress = segmentTime;
  u32 jumpsWithoutProgress = 0;
  while (currentKeyFrame + 1 < count && segmentTime >= static_cast<f32>(keyFrames[currentKeyFrame + 1].t)) {
    const u32 reached = currentKeyFrame + 1;
    segmentTime -= static_cast<f32>(keyFrames[reached].t);
    currentKeyFrame = reached;
    const s32 g = keyFrames[reached].g;
    // A jump to a key frame that does not exist is ignored.
    if (g < 0 || static_cast<u32>(g) >= count) continue;
    currentKeyFrame = static_cast<u32>(g);
    if (currentKeyFrame >= reached) continue;
    jumpedBack = true;
    if (segmentTime < timeAtProgress) {
      timeAtProgress = segmentTime;
      jumpsWithoutProgress = 0;
    } else if (++jumpsWithoutProgress > count) {
      break;
    }
  }
  return jumpedBack;
}

void CKeyFrameAnimator::applyKeyFrame(u32 k) {
  if (!propertyTemplate || !target || k >= keyFrames.size()) return;
  IObjectWithProperties* object = target;
  const array<PropertyHolder>& values = keyFrames[k].values;
  const u32 count = propertyTemplate->getCount();
  for (u32 p = 0; p < count && p < indexMap.size(); ++p) {
    const s32 index = indexMap[p];
    if (index < 0) continue;
    // A key frame made in code may have fewer values (or empty ones): those are skipped.
    if (p >= values.size() || values[p].isNull()) continue;
    copyIntoTemplate(*propertyTemplate, p, values[p]);
    object->setPropertyAt(static_cast<u32>(index), propertyTemplate->getAt(p));
  }
}

void CKeyFrameAnimator::applyInterpolated(f32 segmentMs) {
  if (!propertyTemplate) return;
  const u32 k = currentKeyFrame;
  // A segment time below 0 (a negative TimeShift without a random start) shows key frame k
  // until the clock reaches it.
  if (k + 1 >= keyFrames.size() || segmentMs <= 0.0f) {
    applyKeyFrame(k);
    return;
  }
  const SKeyFrame& from = keyFrames[k];
  const SKeyFrame& to = keyFrames[k + 1];
  const f32 length = static_cast<f32>(to.t);
  const f32 e = segmentMs < length ? segmentMs : length;
  if (e == length) {
    applyKeyFrame(k + 1);
    return;
  }
  if (to.i < 0 || to.i > 30 || !target) return;
  const f32 fraction = e / length;
  IObjectWithProperties* object = target;
  const u32 count = propertyTemplate->getCount();
  for (u32 p = 0; p < count && p < indexMap.size(); ++p) {
    const s32 index = indexMap[p];
    if (index < 0 || p >= from.values.size() || p >= to.values.size()) continue;
    const PropertyHolder out = propertyTemplate->getAt(p);
    const PropertyHolder& a = from.values[p];
    const PropertyHolder& b = to.values[p];
    if (out.isNull() || a.isNull() || b.isNull() || !sameKinds(a, b, out)) continue;
    const bool changed = to.i == 0 ? interpolatePropertyLinear(a, b, out, fraction)
                                   : interpolatePropertyEased(a, b, out, fraction, to.i, 0.0f, 0.0f);
    if (changed) object->setPropertyAt(static_cast<u32>(index), out);
  }
}

void CKeyFrameAnimator::apply(f32 timeMs, bool set) {
  f32 time = timeMs;
  if (time == 0.0f) {
    time = static_cast<f32>(TimeShift);
    const u32 sum = sumOfTimes();
    if (TimeShift < 0 && sum > 0) {
      EngineServices* services = EngineServices::get();
      CMersenneTwister* random = services ? services->getRandom() : nullptr;
      const u32 r = random ? random->nextMwc() : 0;
      time = static_cast<f32>(r % sum + 1);
    }
  }
  currentKeyFrame = 0;
  segmentTime = time;
  advanceClock();
  if (!set || !propertyTemplate) return;
  const u32 k = currentKeyFrame;
  if (segmentTime > 0.0f && k + 1 < keyFrames.size() && keyFrames[k + 1].i == -1)
    applyKeyFrame(k);
  else
    applyInterpolated(std::trunc(segmentTime));
}

bool CKeyFrameAnimator::run(u32 elapsedMs) {
  if (!target || !getScheduler() || elapsedMs == 0) return true;

  const u32 previous = currentKeyFrame;
  segmentTime += speed * static_cast<f32>(elapsedMs);
  const bool jumpedBack = advanceClock();

  bool ended = false;
  const u32 k = currentKeyFrame;
  if (k + 1 < keyFrames.size()) {
    if (keyFrames[k + 1].i != -1 || k == previous)
      applyInterpolated(segmentTime);
    else
      applyKeyFrame(k);
  } else {
    // The last key frame (or none at all): the animation has ended.
    if (!keyFrames.empty()) applyKeyFrame(keyFrames.size() - 1);
    detach();
    ended = true;
  }

  if (running && (jumpedBack || ended)) finish(wholeMilliseconds(segmentTime), jumpedBack);
  // The owner state may have started the animator again while it heard of the finish; it
  // then is registered anew and must stay.
  return getScheduler() != nullptr;
}

bool CKeyFrameAnimator::stop(bool toEnd, bool notify) {
  if (toEnd && !keyFrames.empty() && currentKeyFrame != keyFrames.size() - 1) applyKeyFrame(keyFrames.size() - 1);
  return CBaseAnimator::stop(toEnd, notify);
}

void CKeyFrameAnimator::addKeyFrame(const SKeyFrame& keyFrame) { keyFrames.push_back(keyFrame); }

void CKeyFrameAnimator::removeKeyFrame(u32 index) {
  if (index < keyFrames.size()) keyFrames.erase(index);
}

void CKeyFrameAnimator::setTemplate(CPropertyCollection* collection) {
  if (collection) collection->grab();
  CPropertyCollection* old = propertyTemplate;
  propertyTemplate = collection;

  const u32 count = collection ? collection->getCount() : 0;
  for (SKeyFrame& keyFrame : keyFrames) {
    array<PropertyHolder> values;
    for (u32 j = 0; j < count; ++j) {
      const stringc& name = collection->getNameAt(j);
      const PropertyHolder fresh = collection->getAt(j);
      PropertyHolder kept;
      if (old) {
        for (u32 o = 0; o < old->getCount() && o < keyFrame.values.size(); ++o) {
          if (old->getNameAt(o) != name) continue;
          kept = keyFrame.values[o];
          break;
        }
      }
      // A value of another kind than the new template's would never interpolate.
      if (!kept.isNull() && !fresh.isNull() && kept->getTypeId() == fresh->getTypeId())
        values.push_back(kept);
      else
        values.push_back(fresh.clone());
    }
    keyFrame.values = values;
  }

  if (old) old->drop();
  rebuildIndexMap();
}

void CKeyFrameAnimator::readXml(io::IXMLReader* reader, IContentManager* contentManager,
                                const stringw& endElement) {
  // A copy: callers may pass the reader's own node name, which changes as it reads on.
  const stringw end(endElement);
  keyFrames.clear();
  dropAndNull(propertyTemplate);
  indexMap.clear();
  if (!reader) return;

  interval = static_cast<u32>(reader->getAttributeValueAsInt(stringw(u"Period"), static_cast<s32>(kDefaultPeriod)));
  TimeShift = reader->getAttributeValueAsInt(stringw(u"TimeShift"), 0);

  // An empty animator element has no content: reading on would eat the state's next elements.
  if (!reader->isEmptyElement()) {
    while (reader->read()) {
      const io::XMLNodeType type = reader->getNodeType();
      if (type == io::EXN_ELEMENT_END && reader->getNodeName() == end) break;
      if (type != io::EXN_ELEMENT) continue;

      if (reader->getNodeName() == propertiesElement()) {
        dropAndNull(propertyTemplate);
        propertyTemplate = new CPropertyCollection(contentManager);
        propertyTemplate->readFromXml(reader, false, propertiesElement());
      } else if (reader->getNodeName() == keyFrameElement()) {
        SKeyFrame keyFrame;
        keyFrame.t = static_cast<u32>(reader->getAttributeValueAsInt64(stringw(u"t"), 0));
        keyFrame.g = reader->getAttributeValueAsInt(stringw(u"g"), -1);
        keyFrame.i = reader->getAttributeValueAsInt(stringw(u"i"), -1);
        if (keyFrame.i < -1 || keyFrame.i > 30) keyFrame.i = -1;
        // A key frame before any "Properties" keeps its timing and has no values.
        const u32 count = propertyTemplate ? propertyTemplate->getCount() : 0;
        for (u32 k = 0; k < count; ++k) {
          PropertyHolder value = propertyTemplate->getAt(k).clone();
          if (!value.isNull()) value->fromStringW(reader->getAttributeValue(valueAttribute(k)));
          keyFrame.values.push_back(value);
        }
        keyFrames.push_back(keyFrame);
      }
    }
  }

  for (u32 f = 0; f + 1 < keyFrames.size(); ++f) {
    array<PropertyHolder>& from = keyFrames[f].values;
    const array<PropertyHolder>& to = keyFrames[f + 1].values;
    for (u32 p = 0; p < from.size() && p < to.size(); ++p) {
      if (!from[p].isNull() && !to[p].isNull()) from[p]->prepareInterpolation(*to[p].get());
    }
  }

  rebuildIndexMap();
}

void CKeyFrameAnimator::writeXml(io::IXMLWriter* writer, const stringw& elementName) const {
  if (!writer) return;
  array<stringw> names;
  array<stringw> values;
  appendCommonAttributes(names, values);
  if (interval != kDefaultPeriod) {
    names.push_back(stringw(u"Period"));
    values.push_back(stringw(interval));
  }
  if (TimeShift != 0) {
    names.push_back(stringw(u"TimeShift"));
    values.push_back(stringw(TimeShift));
  }
  writer->writeElement(elementName.c_str(), false, names, values);
  writer->writeLineBreak();

  if (propertyTemplate && propertyTemplate->getCount() > 0)
    propertyTemplate->writeToXml(writer, false, propertiesElement(), true);

  for (const SKeyFrame& keyFrame : keyFrames) {
    if (keyFrame.values.empty()) continue;
    names.clear();
    values.clear();
    names.push_back(stringw(u"t"));
    values.push_back(stringw(keyFrame.t));
    if (keyFrame.g != -1) {
      names.push_back(stringw(u"g"));
      values.push_back(stringw(keyFrame.g));
    }
    if (keyFrame.i != -1) {
      names.push_back(stringw(u"i"));
      values.push_back(stringw(keyFrame.i));
    }
    // The template leaves out entries without a value (an unknown type): their key-frame values
    // go too, and the rest are numbered as the written template reads back, so values and their
    // properties stay paired.
    u32 written = 0;
    for (u32 k = 0; k < keyFrame.values.size(); ++k) {
      if (propertyTemplate && k < propertyTemplate->getCount() && propertyTemplate->getAt(k).isNull()) continue;
      names.push_back(valueAttribute(written++));
      values.push_back(propertyAsStringW(keyFrame.values[k]));
    }
    writer->writeElement(keyFrameElement().c_str(), true, names, values);
    writer->writeLineBreak();
  }

  writer->writeClosingTag(elementName.c_str());
  writer->writeLineBreak();
}

CBaseAnimator* CKeyFrameAnimator::clone() const {
  CKeyFrameAnimator* copy = new CKeyFrameAnimator();
  copy->Name = Name;
  copy->interval = interval;
  copy->TimeShift = TimeShift;
  if (propertyTemplate) copy->propertyTemplate = propertyTemplate->clone();
  // Values are copied too, so editing one animator's key frames never changes another's.
  for (const SKeyFrame& keyFrame : keyFrames) {
    SKeyFrame frame;
    frame.t = keyFrame.t;
    frame.g = keyFrame.g;
    frame.i = keyFrame.i;
    for (const PropertyHolder& value : keyFrame.values) frame.values.push_back(value.clone());
    copy->keyFrames.push_back(frame);
  }
  return copy;
}

}  // namespace quarl::scene
