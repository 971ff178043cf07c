// Keeps the server library non-empty until the front end lands.
