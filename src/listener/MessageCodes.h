#pragma once

#include "platform/serverproxy/CourseMessages.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "platform/serverproxy/InClassMessages.h"
#include "platform/serverproxy/SystemMessage.h"

#include <type_traits>

namespace IxoChatEngine {

/// The 32-bit code under which the proxy creates a message class, for every class that the engine listens
/// for: the listener support fixes them, so that no message class of the proxy need carry its own. A class
/// missing here does not compile as a listener.
template <typename T>
struct ListenedCode;

template <quint32 code>
using Code = std::integral_constant<quint32, code>;

// clang-format off
template <> struct ListenedCode<SetGroupNotice::Response> : Code<0x03060013> {};
template <> struct ListenedCode<RichTextChatMsg::Response> : Code<0x03060022> {};
template <> struct ListenedCode<ChatInGroup::Response> : Code<0x03060028> {};
template <> struct ListenedCode<ChatEmoteInGroup::Response> : Code<0x03060029> {};
template <> struct ListenedCode<ChatHideShow::Response> : Code<0x0306002A> {};
template <> struct ListenedCode<SensitiveWarningChatMsgInform> : Code<0x03060031> {};
template <> struct ListenedCode<GroupUserCfgChangedInform> : Code<0x03060034> {};
template <> struct ListenedCode<SensitiveChatHideShow::Response> : Code<0x03060035> {};
template <> struct ListenedCode<GetBatchSpecificChatMessage::Response> : Code<0x03060039> {};
template <> struct ListenedCode<GroupChatRecvAckResponse> : Code<0x0306003D> {};
template <> struct ListenedCode<EventChatInGroupResponse> : Code<0x0306003F> {};
template <> struct ListenedCode<GetForwardChatInGroup::Response> : Code<0x03060040> {};
template <> struct ListenedCode<GetBackwardChatInGroup::Response> : Code<0x03060041> {};
template <> struct ListenedCode<CancelChatInGroup::Response> : Code<0x03060042> {};
template <> struct ListenedCode<ModifyChatAppendixInGroup::Response> : Code<0x03060044> {};
template <> struct ListenedCode<SetGroupGlobalSetting::Response> : Code<0x03060045> {};
template <> struct ListenedCode<GetGroupATMsgIDList::Response> : Code<0x03060048> {};
template <> struct ListenedCode<SetGroupMemberSilence::Response> : Code<0x03060049> {};
template <> struct ListenedCode<SetChatOnTop::Response> : Code<0x0306004E> {};
template <> struct ListenedCode<OperateChatOnTop::Response> : Code<0x03060053> {};
template <> struct ListenedCode<GetBatchCourseName::Response::SingleResponse> : Code<0x0404002B> {};
template <> struct ListenedCode<GetCourseClassList::Response> : Code<0x04040049> {};
template <> struct ListenedCode<ReadableChatInClass::Response> : Code<0x04060073> {};
template <> struct ListenedCode<HideRecoverChatInClass::Response> : Code<0x04060074> {};
template <> struct ListenedCode<RecallChatInClass::Response> : Code<0x04060075> {};
template <> struct ListenedCode<AckChatInClassResponse> : Code<0x04060077> {};
template <> struct ListenedCode<SystemMessage::Inform> : Code<23> {};
/// None: the proxy dispatches it itself.
template <> struct ListenedCode<JointClass> {};
// clang-format on

} // namespace IxoChatEngine
