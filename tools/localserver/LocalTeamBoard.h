#pragma once

class CLocalTeamServer;

// Bulletins and shared files of the module "team" (add/update/remove/get_team_bulletin(_list),
// add/remove/get_team_sharefile(_list)): each team keeps its bulletins, newest first, and its
// shared files; a change is answered to its sender and told to the other members as notice 13
// (bulletin), 14 (bulletins removed), 15 (file shared) or 16 (files removed). Owners and
// managers publish, change and remove bulletins; every member shares files, and a file is
// removed by its sharer or a manager. The file server is not asked: a task id is taken as it
// comes.
void addTeamBoardCommands(CLocalTeamServer &teams);
