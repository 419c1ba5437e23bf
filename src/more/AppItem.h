#pragma once

#include <QString>

// One recommended application as the content server describes it.
struct AppItem
{
    QString ids;         // "id"
    QString adtitle;     // "adtitle": its name
    QString adimg;       // "adimg": address of its icon
    QString adurl1;      // "adurl1": the address its row and its download button open
    QString adintroduce; // "adintroduce": its short description
};
