/*
 * Supplies the numbers that select a message class and that qualify its contents. The classes take
 * their messageCode from here, and the connection looks up the creator of an arriving message by
 * that number. The remaining namespaces hold values for single fields, such as a result or an
 * operation.
 */
#pragma once

#include <QtGlobal>

/// Codes of the server's messages. A history record names the layout of its body by the same code.
namespace MessageCode {

inline constexpr quint32 SystemInform = 23;

inline constexpr quint32 GroupNotice = 0x03060013;
inline constexpr quint32 RichText = 0x03060022;
inline constexpr quint32 Text = 0x03060028;
inline constexpr quint32 Attachment = 0x03060029;
inline constexpr quint32 HideShow = 0x0306002A;
inline constexpr quint32 HiddenMessage = 0x0306002B;
inline constexpr quint32 SensitiveWarning = 0x03060031;
inline constexpr quint32 UserConfigChanged = 0x03060034;
inline constexpr quint32 SensitiveHideShow = 0x03060035;
inline constexpr quint32 SensitiveHiddenMessage = 0x03060036;
inline constexpr quint32 SpecificMessages = 0x03060039;
inline constexpr quint32 Acknowledgement = 0x0306003D;
inline constexpr quint32 ClusterEvent = 0x0306003F;
// Forward is the direction of older messages: this code answers the request for the page before
// the located message, and BackwardPage the one for the page after it.
inline constexpr quint32 ForwardPage = 0x03060040;
inline constexpr quint32 BackwardPage = 0x03060041;
inline constexpr quint32 Recall = 0x03060042;
inline constexpr quint32 RecalledMessage = 0x03060043;
inline constexpr quint32 AppendixModified = 0x03060044;
inline constexpr quint32 GlobalSetting = 0x03060045;
inline constexpr quint32 MentionList = 0x03060048;
inline constexpr quint32 MemberSilence = 0x03060049;
inline constexpr quint32 Pin = 0x0306004E;
inline constexpr quint32 NoticePin = 0x03060053;

inline constexpr quint32 CourseNames = 0x0404002B;
inline constexpr quint32 CourseClassList = 0x04040049;

inline constexpr quint32 InClassChat = 0x04060073;
inline constexpr quint32 InClassHideRecover = 0x04060074;
inline constexpr quint32 InClassRecall = 0x04060075;
inline constexpr quint32 InClassAcknowledgement = 0x04060077;

} // namespace MessageCode

/// The results that the client tells apart.
namespace ResponseCode {

inline constexpr quint32 Success = 0;
// Results have their own namespace although their values look like message codes. Compare them
// with result fields only, never with a messageCode or a record's command.
inline constexpr quint32 ClusterMuted = 0x03060016;
inline constexpr quint32 MemberMuted = 0x03060017;
inline constexpr quint32 AccountBanned = 0x03060018;

} // namespace ResponseCode

namespace HideShowOperation {
// The zero is also the default of HideShowCommand::operation, so a command whose operation was
// never set reads as Show.
inline constexpr quint8 Show = 0;
inline constexpr quint8 Hide = 1;
} // namespace HideShowOperation

namespace PinOperation {
inline constexpr quint8 Unpin = 0;
// Equals a true bool converted to a number, which is how the SetChatOnTop request states the same
// choice.
inline constexpr quint8 Pin = 1;
} // namespace PinOperation
