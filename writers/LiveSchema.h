/*
 * Holds the vocabulary shared by the code that edits the template's XML. Strings with slashes are
 * paths that at() walks from a particular starting element: a track, the main track, an envelope
 * or a clip. Plain strings serve as single tags, as attribute names or as one-step paths. A path
 * used from the wrong starting element finds nothing, and setValue then skips the write silently,
 * so a misspelt constant can lose a setting without an error.
 */
#pragma once

/** The element and attribute names of Ableton Live 12's set format that the writer reads
    or writes, in one place. Tags are compared ignoring case, attributes exactly. */
namespace tc::live
{

// Set level
inline constexpr const char* liveSet = "LiveSet";
// Its Value is the first number free for new ids. The writer counts up from it and stores the
// number it reached, so 500 with 24 ids handed out becomes 524.
inline constexpr const char* nextPointeeId = "NextPointeeId";
inline constexpr const char* tracks = "Tracks";
inline constexpr const char* audioTrack = "AudioTrack";
inline constexpr const char* mainTrack = "MainTrack";
inline constexpr const char* transport = "Transport";

// Attributes
inline constexpr const char* value = "Value";
// Names an element for others to point at; the reference itself sits in the Value of a PointeeId.
inline constexpr const char* id = "Id";
inline constexpr const char* time = "Time";
inline constexpr const char* secTime = "SecTime";
inline constexpr const char* beatTime = "BeatTime";

// Renumbering: tags of elements whose Id other elements point at
inline constexpr const char* targetSuffix = "Target";
// Matched as a whole tag and with exact case when ids are renumbered, as is the suffix Target.
inline constexpr const char* pointee = "Pointee";
// Follows an id only if that id was renumbered in the same track.
inline constexpr const char* pointeeId = "PointeeId";

// Track
inline constexpr const char* trackEffectiveName = "Name/EffectiveName";
inline constexpr const char* trackUserName = "Name/UserName";
// Gets the same cleaned clip name as the two name paths above.
inline constexpr const char* trackFirstClipName = "Name/MemorizedFirstClipName";
inline constexpr const char* color = "Color";
// Switched to "false" for a muted clip; otherwise the template's value stays.
inline constexpr const char* speakerManual = "DeviceChain/Mixer/Speaker/Manual";
inline constexpr const char* volumeManual = "DeviceChain/Mixer/Volume/Manual";
// Leads through the first match at each step, so a track model needs its clip in the first
// AudioClip.
inline constexpr const char* arrangementClip = "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events/AudioClip";

// Main track
inline constexpr const char* tempo = "DeviceChain/Mixer/Tempo";
inline constexpr const char* timeSignature = "DeviceChain/Mixer/TimeSignature";
// Relative to the tempo or time signature element, and the value that holds where no automation
// applies.
inline constexpr const char* manual = "Manual";
// The Id of this element links a parameter to its envelope: the envelope's PointeeId carries the
// same number.
inline constexpr const char* automationTarget = "AutomationTarget";
inline constexpr const char* automationEnvelope = "AutomationEnvelope";
inline constexpr const char* envelopeTargetPointee = "EnvelopeTarget/PointeeId";
// Starts at an envelope, not at the main track.
inline constexpr const char* automationEvents = "Automation/Events";
inline constexpr const char* floatEvent = "FloatEvent";
// Carries a meter as its coded number, while FloatEvent carries the tempo as a decimal.
inline constexpr const char* enumEvent = "EnumEvent";

// Transport
inline constexpr const char* loopOn = "LoopOn";
inline constexpr const char* loopStart = "LoopStart";
inline constexpr const char* loopLength = "LoopLength";
inline constexpr const char* currentTime = "CurrentTime";

// Clip
inline constexpr const char* currentStart = "CurrentStart";
inline constexpr const char* currentEnd = "CurrentEnd";
inline constexpr const char* loop = "Loop";
inline constexpr const char* loopEnd = "LoopEnd";
inline constexpr const char* startRelative = "StartRelative";
inline constexpr const char* outMarker = "OutMarker";
inline constexpr const char* hiddenLoopStart = "HiddenLoopStart";
inline constexpr const char* hiddenLoopEnd = "HiddenLoopEnd";
inline constexpr const char* name = "Name";
inline constexpr const char* clipNumerator = "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator";
inline constexpr const char* clipDenominator = "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator";
inline constexpr const char* leftTime = "ScrollerTimePreserver/LeftTime";
inline constexpr const char* rightTime = "ScrollerTimePreserver/RightTime";
inline constexpr const char* anchorTime = "TimeSelection/AnchorTime";
inline constexpr const char* otherTime = "TimeSelection/OtherTime";
inline constexpr const char* isWarped = "IsWarped";
inline constexpr const char* warpMode = "WarpMode";
inline constexpr const char* sampleVolume = "SampleVolume";
inline constexpr const char* markersGenerated = "MarkersGenerated";
inline constexpr const char* isSongTempoLeader = "IsSongTempoLeader";
inline constexpr const char* warpMarkers = "WarpMarkers";
inline constexpr const char* warpMarker = "WarpMarker";

// Sample reference
inline constexpr const char* sampleRef = "SampleRef";
inline constexpr const char* fileRef = "SampleRef/FileRef";
inline constexpr const char* relativePathType = "RelativePathType";
inline constexpr const char* relativePath = "RelativePath";
inline constexpr const char* path = "Path";
inline constexpr const char* type = "Type";
inline constexpr const char* originalFileSize = "OriginalFileSize";
inline constexpr const char* originalCrc = "OriginalCrc";
inline constexpr const char* lastModDate = "LastModDate";
inline constexpr const char* defaultDuration = "DefaultDuration";
inline constexpr const char* defaultSampleRate = "DefaultSampleRate";
inline constexpr const char* samplesToAutoWarp = "SamplesToAutoWarp";

/** A time signature n/4 is stored as n + 197. */
inline constexpr int timeSignatureBase = 197;

} // namespace tc::live
