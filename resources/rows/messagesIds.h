#pragma once
// Ids of the message folders' texts and commands (range 64300-64499).

namespace korven::resources {

enum MessageStringId : unsigned {
    kStrMessageColumns = 64300,  // column names of the message list, comma-separated
    kStrMessageUnread = 64301,
    kStrMessageRead = 64302,
    kStrMessageSent = 64303,
    kStrMessageUnsent = 64304,
    kStrMessageDraft = 64305,
    kStrDeliveryPending = 64306,
    kStrDeliveryDone = 64307,
    kStrDeliveryFailed = 64308,
    kStrMessageCounter = 64309,  // "%1 characters · %2 messages · %3"
    kStrAlphabetGsm = 64310,
    kStrAlphabetUcs2 = 64311,
    kStrComposeTitle = 64312,
    kStrComposeTo = 64313,
    kStrComposeText = 64314,
    kStrComposeReport = 64315,
    kStrComposeSend = 64316,
    kStrComposeSaveDraft = 64317,
    kStrSendFailed = 64318,  // "发送到%s失败！"
    kStrBadRecipient = 64319,  // "号码“%s”无效！"
    kStrNoRecipient = 64320,
    kStrMessagesMenu = 64321,
    kStrSendingTo = 64322,  // "正在发送到%s..."
    kStrSentDone = 64323,
    kStrLoadAll = 64324,
    kStrLoadMessages = 64325,
    kStrStatusReportReceived = 64326,  // "状态报告:已收到", stored as a delivered report's text
    kStrStatusReportPrefix = 64327,  // "状态报告:" before another status
};

// Entries of a listed storage whose PDU gives no message.
enum UndecodedMessageId : unsigned {
    kUndecodedWarning = 64343,  // %s count
    kUndecodedLengths = 64344,
    kUndecodedReservedType = 64345,
    kUndecodedCutShort = 64346,
    kUndecodedCompressed = 64347,
    kUndecodedBadBody = 64348,
    kUndecodedLabel = 64349,
};

// Commands of the message folders; their menu texts have the same ids.
enum MessageCommandId : unsigned {
    kCmdReplyMessage = 64340,
    kCmdForwardMessage = 64341,
    kCmdDeleteReadMessages = 64342,
};

}  // namespace korven::resources
