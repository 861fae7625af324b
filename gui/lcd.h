// LCD drawing: primitives, bitmap fonts, BMP images and the USB logo.
#pragma once

#include <cstdint>

void LCD_Clear(unsigned int color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
void LCD_SetFont(unsigned int idx);
void LCD_SetFontColor(uint16_t color);
