import { userInitials } from './initials';

describe('userInitials', () => {
  it.each([
    ['anna.berg@example.com', 'AB'],
    ['x@example.com', 'X'],
    ['', 'TW'],
    ['   ', 'TW'],
    ['jonas@example.com', 'JO'],
    ['mary-jane_watson@example.com', 'MJ'],
    ['..__@example.com', 'TW'],
    ['  li..wei@example.com ', 'LW'],
  ])('%j gives %s', (email, initials) => {
    expect(userInitials(email)).toBe(initials);
  });
});
